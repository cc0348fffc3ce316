# `cpack -G DEB` (scripts/package.sh) makes tavrin-mirova_<version>_<arch>.deb from the install
# rules; the version is the project's.
set(CPACK_PACKAGE_NAME tavrin-mirova)
set(CPACK_PACKAGE_VENDOR "The Tavrin Mirova developers")
set(CPACK_PACKAGE_CONTACT "Tavrin Mirova maintainers <maintainers@tavrin-mirova.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "photo editor with undoable adjustments and effects")
# The summary becomes the control file's first description line, this its body (lines kept
# under 80 columns for package managers).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Tavrin Mirova opens every image in its own document window. Brightness and"
    "contrast, white balance, threshold, tints, blur, mirroring, quarter turns,"
    "resizing and clipboard editing come from its menus, and every change can be"
    "undone and redone. Images save as PNG, JPEG, BMP, PCX, XPM, ICO or CUR and"
    "print; a small tool renames many files of one folder at once.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TM_HOMEPAGE})
# The libraries' packages come from dpkg-shlibdeps; locales provides locale-gen for postinst.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS locales)
# The editor will not start without id_ID.UTF-8, so postinst generates it. The menu, icon and
# file-type caches need no script of ours: dpkg's triggers refresh them for the installed files.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_GENERATOR DEB)
include(CPack)
