# shellcheck shell=bash
# Sourced by the install checks: fails unless every file named in $TM_INSTALLED_FILES (paths under
# the prefix, separated by ':') is in the tree under $1, with programs executable and each icon
# PNG as large as the folder it is in says.
check_installed_files() {
    local prefix="$1" failed=0 file size width height files
    IFS=':' read -r -a files <<<"$TM_INSTALLED_FILES"
    for file in "${files[@]}"; do
        if [ ! -f "$prefix/$file" ]; then
            echo "missing: $file"
            failed=1
            continue
        fi
        case "$file" in
        bin/*)
            [ -x "$prefix/$file" ] || { echo "not executable: $file"; failed=1; } ;;
        share/icons/hicolor/*x*/apps/*.png)
            size="${file#share/icons/hicolor/}"
            size="${size%%/*}"
            # Width and height are the big-endian words at bytes 16 and 20 of a PNG.
            read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$prefix/$file")
            if [ "${width}x${height}" != "$size" ]; then
                echo "icon $file is ${width}x${height}"
                failed=1
            fi ;;
        esac
    done
    return "$failed"
}
