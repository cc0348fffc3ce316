// The parameter dialogs in the running application: each driven through wxTEST_DIALOG, and each
// once through its real modal loop (closed by the close box, and confirmed with OK).
#include "../GuiTestSupport.h"

#include "../AddOnMenuId.h"
#include "ControlEvents.h"

#include "addons/adjust/BrightnessContrast.h"
#include "addons/adjust/LevelsDialog.h"
#include "addons/adjust/HueSaturation.h"
#include "addons/adjust/Negative.h"
#include "addons/adjust/Resize.h"
#include "addons/adjust/Straighten.h"
#include "addons/adjust/StraightenDialog.h"
#include "addons/adjust/Threshold.h"
#include "addons/adjust/WhiteBalance.h"
#include "addons/edit/Crop.h"
#include "addons/edit/Paste.h"
#include "addons/effects/Blur.h"
#include "addons/effects/Sharpen.h"
#include "addons/zoom/Zoom.h"
#include "base/Settings.h"
#include "kernels/pixels/HueSaturation.h"
#include "kernels/pixels/PointOps.h"
#include "model/addon/cAddOnHandler.h"
#include "model/tmDocument.h"
#include "SamePicture.h"
#include "ui/CMirovaView.h"
#include "ui/tmCanvas.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/cmdproc.h>
#include <wx/docmdi.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace {

// Answers message boxes with OK and keeps their text; lets every other dialog through.
class MessageCatcher : public wxModalDialogHook {
public:
    // Registering in the constructor and unregistering in the destructor ties the hook to the
    // object's scope. Every modal dialog shown while a MessageCatcher lives passes through Enter.
    MessageCatcher() { Register(); }
    ~MessageCatcher() override { Unregister(); }
    // Text of the latest message box seen. It stays empty until one arrives, and each later box
    // overwrites it.
    wxString m_Message;

protected:
    // For a wxModalDialogHook, returning wxID_NONE lets the dialog show as usual. Any other value
    // becomes the dialog's result without it being shown. So only message boxes are answered here;
    // every other dialog runs its own loop.
    int Enter(wxDialog* dialog) override {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        m_Message = box->GetMessage();
        return wxID_OK;
    }
    // Enter keeps no state besides the message, so there is nothing to restore on the way out.
    void Exit(wxDialog*) override {}
};

// Searches `parent` and its descendants by window name and casts the match. The result is null
// both when no window has the name and when the match is of another type.
template <class T> T* Child(wxWindow* parent, const wxString& name) {
    return dynamic_cast<T*>(wxWindow::FindWindowByName(name, parent));
}

// Builds the same pixels for the same arguments every time, because the generator has a fixed
// seed. Red rises from left to right, green from top to bottom, and blue follows a diagonal
// pattern modulo 256. Each channel gets its own noise in [-20, 20], clamped to 0..255. Example: at
// x = w/2 red is 255/2 = 127 before noise.
wxImage PhotoLike(int w, int h, unsigned seed = 3) {
    // Passing false skips clearing the buffer; the loops below set every pixel anyway.
    wxImage img(w, h, false);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-20, 20);
    auto clamp = [](int v) { return (unsigned char)(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetRGB(x, y, clamp(x * 255 / w + noise(rng)), clamp(y * 255 / h + noise(rng)),
                       clamp(((x + y) * 7) % 256 + noise(rng)));
    return img;
}
using testpictures::SameColours;

// The add-on's own Apply on a share of the image, as the preview and the change compute it.
wxImage Applied(cAddOnBase& addOn, const wxImage& image, tmCommandBase& record) {
    // The add-on changes `work` in place, using the parameters already stored in `record`. The
    // expected image therefore comes from the same code the dialogs call, not from a second
    // formula.
    tmImage work(image);
    addOn.Apply(&work, &record);
    return work;
}

// Everything of a document that a cancelled dialog must leave as it was.
struct DocState {
    // A deep copy of the picture, or an invalid wxImage when the document has none.
    wxImage current;
    int records;
    size_t commands;
    // Compared by address: the same pointer before and after shows that no command was added or
    // undone.
    const wxCommand* last;
};

DocState StateOf(tmDocument* doc) {
    wxCommandProcessor* processor = doc->GetCommandProcessor();
    // Copy() matters because wxImage shares its pixels by reference count. Without it, a later
    // change to m_Current would show up in the saved state too. Checking IsOk first keeps a
    // document without a picture from being copied.
    return {doc->m_ImageHandler.m_Current.IsOk() ? doc->m_ImageHandler.m_Current.Copy() : wxImage(),
            doc->m_CommandHandler.GetCount(), processor->GetCommands().GetCount(),
            processor->GetCurrentCommand()};
}

// Fails the test on any difference from the saved state. It checks the pixels, the add-on record
// count, the processor's command list and its current command, and then the viewer.
void ExpectUnchanged(tmDocument* doc, const DocState& before) {
    const DocState after = StateOf(doc);
    // Colours are compared rather than wxImage objects, since two separate images with the same
    // pixels are what counts.
    EXPECT_TRUE(SameColours(before.current, after.current));
    EXPECT_EQ(after.records, before.records);
    EXPECT_EQ(after.commands, before.commands);
    EXPECT_EQ(after.last, before.last);
    // The view is back to the current image.
    EXPECT_FALSE(doc->m_ImageViewer.IsPreviewActive());
    EXPECT_TRUE(SameColours(doc->m_ImageViewer.GetShownImage(), before.current));
}

// The name of the last change in the undo history ("" when there is none).
wxString LastChangeName(tmDocument* doc) {
    // Null when the processor has no current command, for instance when nothing was done or
    // everything was undone.
    const wxCommand* last = doc->GetCommandProcessor()->GetCurrentCommand();
    return last ? last->GetName() : wxString();
}

// Returns a reference, not a copy; callers that keep it past the next preview step take a Copy()
// of it.
const wxImage& Shown(tmDocument* doc) {
    return doc->m_ImageViewer.GetShownImage();
}

// The add-ons' own results, as the dialogs' previews and OK compute them.
wxImage Toned(const wxImage& image, int brightness, int contrast) {
    // The record receives the table that BuildToneTable makes from the two values. The expected
    // image then goes through the add-on's own Apply with that table.
    tmBrightnessContrastCmd record;
    kernels::BuildToneTable(brightness, contrast, record.m_Table);
    tmBrightnessContrast addOn;
    return Applied(addOn, image, record);
}

wxImage Thresholded(const wxImage& image, int limit) {
    // Only the limit is set; the rest of the record keeps its defaults.
    tmThressholdCmd record;
    record.m_Limit = limit;
    tmThresshold addOn;
    return Applied(addOn, image, record);
}

wxImage Balanced(const wxImage& image, int temperature) {
    // Only the temperature is set, matching the single slider of the dialog.
    tmWhiteBalanceCmd record;
    record.m_Temperature = temperature;
    tmWhiteBalance addOn;
    return Applied(addOn, image, record);
}

wxImage Leveled(const wxImage& image, const kernels::LevelsPoints& rgb) {
    // Only the kRgb entry of the record's points is filled; any other entries keep what the record
    // starts with.
    tmLevelsCmd record;
    record.m_Points[tmLevelsCmd::kRgb] = rgb;
    tmLevels addOn;
    return Applied(addOn, image, record);
}

wxImage Sharpened(const wxImage& image, int amount, int radiusTenths, int threshold) {
    // The three values go into the record in the same units the dialog's sliders use. The radius
    // argument is written straight into m_Radius.
    tmSharpenCmd record;
    record.m_Amount = amount;
    record.m_Radius = radiusTenths;
    record.m_Threshold = threshold;
    tmSharpen addOn;
    return Applied(addOn, image, record);
}

// SetValue sends a wxEVT_TEXT event, so the dialog reacts as it would to typing. The text arrives
// whole, in one event, rather than character by character.
void Type(wxTextCtrl* field, const wxString& text) {
    field->SetValue(text); // sends the text event as typing does
}

// A dialog as its add-on's Execute builds it, on a record of the add-on's own; the dialog goes
// first, as it clears its preview on the way out.
struct BuiltDialog {
    std::unique_ptr<cAddOnBase> addOn;
    std::unique_ptr<tmCommandBase> record;
    // Declared last so it is destroyed first: members are destroyed in reverse order. The add-on
    // and record it was handed through SetData therefore still exist while it goes away.
    std::unique_ptr<tmEffectDialog> dialog;
};

template <class AddOn, class Dialog>
BuiltDialog BuildDialog(tmImageHandler* images, const char* title) {
    // Builds the dialog without showing it; callers either show it themselves or never run it
    // modally.
    BuiltDialog built;
    built.addOn = std::make_unique<AddOn>();
    // A fresh record from the add-on itself, so the dialog edits the same record type the add-on's
    // Apply reads.
    built.record = built.addOn->NewRecord();
    built.dialog = std::make_unique<Dialog>(images->GetParentWindow(), title);
    // The record is cast to tmAddOnCommandExtend for SetData; a record of another type would
    // arrive there as null.
    built.dialog->SetData(built.addOn.get(),
                          dynamic_cast<tmAddOnCommandExtend*>(built.record.get()), images);
    return built;
}

// Every parameter dialog, one row each, for the checks they all pass.
struct DialogCase {
    const char* name;
    // Compared with LastChangeName after OK. For some dialogs this is the menu label with its
    // shortcut, tab included.
    const char* changeName; // what OK's change is called in the undo history
    // Stored as a function because the menu ids come from MenuIdOf<T>, called when the case runs.
    std::function<int()> menuId;
    // Builds the dialog directly, outside any menu command; the legibility and Tab tests use this
    // path.
    std::function<BuiltDialog(tmImageHandler*)> build;
    // Moves the dialog's main control; returns the image OK then makes from `original`.
    std::function<wxImage(tmEffectDialog&, const wxImage& original)> move;
    // Moves the controls to where their texts are widest; empty when they start there.
    std::function<void(tmEffectDialog&)> widest;
    // Window names, not pointers, so a control left with the toolkit's default name
    // (wxSliderNameStr) appears under that name.
    std::vector<wxString> tabOrder; // the windows Tab visits from the first focus
};

// Returns a fresh vector on each call, one case for each of the nine parameter dialogs. Each test
// walks the same list.
std::vector<DialogCase> Dialogs() {
    return {
        {"blur",
         "Blur",
         MenuIdOf<tmBlur>,
         [](tmImageHandler* images) { return BuildDialog<tmBlur, tmBlurDialog>(images, "Blur"); },
         [](tmEffectDialog& d, const wxImage& original) {
             // A small radius, well below the image sizes the tests use, so the cap checked in the
             // blur radius test does not come into play.
             MoveSlider(dynamic_cast<tmBlurDialog&>(d).m_Slider, 4);
             return original.Blur(4);
         },
         nullptr,
         {wxSliderNameStr, "m_ShowPreview", "m_Cancel", "m_OK"}},
        {"brightness-contrast",
         "Brightness and Contrast",
         MenuIdOf<tmBrightnessContrast>,
         [](tmImageHandler* images) {
             return BuildDialog<tmBrightnessContrast, CBrightnessContrast>(
                 images, "Brightness and Contrast");
         },
         [](tmEffectDialog& d, const wxImage& original) {
             // Only contrast moves; brightness stays at its start of 0, which is why Toned gets 0
             // for it.
             MoveSlider(dynamic_cast<CBrightnessContrast&>(d).m_Contrast, 35);
             return Toned(original, 0, 35);
         },
         [](tmEffectDialog& d) {
             // The sliders go to -100, the end whose number has the most characters: the sign and
             // three digits.
             auto& tone = dynamic_cast<CBrightnessContrast&>(d);
             MoveSlider(tone.m_Brightness, -100);
             MoveSlider(tone.m_Contrast, -100);
         },
         {"m_Brightness", "m_Contrast", "m_ShowPreview", "m_Reset", "m_Cancel", "m_OK"}},
        {"threshold",
         "Thresshold",
         MenuIdOf<tmThresshold>,
         [](tmImageHandler* images) {
             return BuildDialog<tmThresshold, CThresshold>(images, "Thresshold");
         },
         [](tmEffectDialog& d, const wxImage& original) {
             // 90, away from the start of 128, so the move really changes the preview.
             MoveSlider(dynamic_cast<CThresshold&>(d).m_Slider, 90);
             return Thresholded(original, 90);
         },
         nullptr,
         {"MR_ThressholdLevel", "m_Cancel", "m_OK"}},
        {"white-balance",
         "White Balance\tCtrl-W",
         MenuIdOf<tmWhiteBalance>,
         [](tmImageHandler* images) {
             return BuildDialog<tmWhiteBalance, tmWhiteBalanceDialog>(images, "White Balance");
         },
         [](tmEffectDialog& d, const wxImage& original) {
             // A negative value on the -100..100 range, the opposite side from the white balance
             // OK test.
             MoveSlider(dynamic_cast<tmWhiteBalanceDialog&>(d).m_Slider, -45);
             return Balanced(original, -45);
         },
         [](tmEffectDialog& d) {
             MoveSlider(dynamic_cast<tmWhiteBalanceDialog&>(d).m_Slider, -100);
         },
         {"MR_ThressholdLevel", "m_ShowPreview", "m_Cancel", "m_OK"}},
        {"resize",
         "Resize",
         MenuIdOf<tmResize>,
         [](tmImageHandler* images) {
             // The title given here is the one the Resize add-on's dialog uses when opened from
             // the menu.
             return BuildDialog<tmResize, CResize>(images, "Resize Image");
         },
         [](tmEffectDialog& d, const wxImage& original) {
             // The cases open a 45 x 30 image, whose height-to-width ratio is 30/45. Typing 30 as
             // the width makes the height follow as 30 × 30/45 = 20, so OK scales to 30 x 20.
             Type(dynamic_cast<CResize&>(d).m_NewWidth, "30");
             // Copy first, because Rescale works in place and `original` is a const reference.
             wxImage expected = original.Copy();
             expected.Rescale(30, 20, wxIMAGE_QUALITY_HIGH);
             return expected;
         },
         nullptr,
         {"m_NewWidth", "m_NewHeight", "m_Cancel", "m_OK"}},
        {"levels",
         "Levels\tCtrl-L",
         MenuIdOf<tmLevels>,
         [](tmImageHandler* images) {
             return BuildDialog<tmLevels, tmLevelsDialog>(images, "Levels");
         },
         [](tmEffectDialog& d, const wxImage& original) {
             auto& levels = dynamic_cast<tmLevelsDialog&>(d);
             // Two sliders move, and they end up in the second and third places of the points
             // passed to Leveled. The other three places keep the values the dialog starts with
             // there.
             MoveSlider(levels.m_Sliders[tmLevelsDialog::kInWhite], 200);
             MoveSlider(levels.m_Sliders[tmLevelsDialog::kGamma], 250);
             return Leveled(original, {0, 200, 250, 0, 255});
         },
         [](tmEffectDialog& d) {
             // Only the gamma slider moves, to 1000, the value this case takes as the widest text.
             MoveSlider(dynamic_cast<tmLevelsDialog&>(d).m_Sliders[tmLevelsDialog::kGamma], 1000);
         },
         // It opens on the first slider: Enter on the channel list would open the list. Tab after
         // OK reaches the list's inner button, which the toolkit names no window of ours, so the
         // walk ends there.
         {"m_InBlack", "m_InWhite", "m_Gamma", "m_OutBlack", "m_OutWhite", "m_ShowPreview",
          "m_Reset", "m_Cancel", "m_OK"}},
        {"sharpen",
         "Sharpen",
         MenuIdOf<tmSharpen>,
         [](tmImageHandler* images) {
             return BuildDialog<tmSharpen, tmSharpenDialog>(images, "Sharpen");
         },
         [](tmEffectDialog& d, const wxImage& original) {
             // Only two rows move; the untouched row is expected to start at the value passed
             // first to Sharpened, 100.
             auto& sharpen = dynamic_cast<tmSharpenDialog&>(d);
             MoveSlider(sharpen.RowOf("R").slider, 25);
             MoveSlider(sharpen.RowOf("T").slider, 3);
             return Sharpened(original, 100, 25, 3);
         },
         [](tmEffectDialog& d) {
             // All three rows go to the values this case takes as having the widest texts.
             auto& sharpen = dynamic_cast<tmSharpenDialog&>(d);
             MoveSlider(sharpen.RowOf("A").slider, 500);
             MoveSlider(sharpen.RowOf("R").slider, 200);
             MoveSlider(sharpen.RowOf("T").slider, 255);
         },
         {"m_Amount", "m_Radius", "m_Threshold", "m_ShowPreview", "m_Reset", "m_Cancel", "m_OK"}},
        {"hue-saturation",
         "Hue/Saturation\tCtrl-H",
         MenuIdOf<tmHueSaturation>,
         [](tmImageHandler* images) {
             return BuildDialog<tmHueSaturation, tmHueSaturationDialog>(images, "Hue/Saturation");
         },
         [](tmEffectDialog& d, const wxImage& original) {
             // Saturation moves alone, so hue and lightness stay 0 in the adjustments passed to
             // the kernel.
             MoveSlider(dynamic_cast<tmHueSaturationDialog&>(d).m_Saturation, 40);
             wxImage expected = original.Copy();
             // The kernel is called directly, from `original` into the copy. The pixel count is
             // multiplied in size_t so a large image could not overflow int.
             kernels::HueSaturation(original.GetData(), expected.GetData(),
                                    size_t(original.GetWidth()) * size_t(original.GetHeight()),
                                    {0, 40, 0});
             return expected;
         },
         [](tmEffectDialog& d) {
             auto& hsl = dynamic_cast<tmHueSaturationDialog&>(d);
             MoveSlider(hsl.m_Hue, -180);
             MoveSlider(hsl.m_Saturation, -100);
             MoveSlider(hsl.m_Lightness, -100);
         },
         {"m_Hue", "m_Saturation", "m_Lightness", "m_ShowPreview", "m_Reset", "m_Cancel", "m_OK"}},
        {"rotate",
         "Rotate/Straighten\tCtrl-R",
         MenuIdOf<tmStraighten>,
         [](tmImageHandler* images) {
             return BuildDialog<tmStraighten, tmStraightenDialog>(images, "Rotate/Straighten");
         },
         [](tmEffectDialog& d, const wxImage& original) {
             // The slider goes to 75 while the record is set to 750 hundredths. The test relies on
             // one slider step being ten of the record's units.
             MoveSlider(dynamic_cast<tmStraightenDialog&>(d).m_Slider, 75);
             tmStraighten addOn;
             tmStraightenCmd record;
             record.m_Hundredths = 750;
             return Applied(addOn, original, record);
         },
         [](tmEffectDialog& d) {
             auto& turn = dynamic_cast<tmStraightenDialog&>(d);
             // The slider goes to its negative extreme, and then the value field gets "-179.95",
             // the longest text the field is expected to show.
             MoveSlider(turn.m_Slider, -450);
             Type(turn.m_Value, "-179.95");
         },
         {"m_Slider", "m_Value", "m_CropToFit", "m_ShowPreview", "m_Reset", "m_Cancel", "m_OK"}},
    };
}

class EffectDialogTest : public GuiTest {
protected:
    // Writes the image to a temporary PNG and opens it as a real document. EXPECT rather than
    // ASSERT, since callers ASSERT on the returned pointer themselves.
    tmDocument* Open(const wxImage& image) {
        tmDocument* doc = OpenDocument(WriteTempImage(image, "photo.png"));
        EXPECT_NE(doc, nullptr);
        return doc;
    }
    // Lets the coalesced preview step run.
    static void LetPreviewRun(tmPreviewDialog& dialog) {
        // Waits up to 3000 ms for the coalesced step to clear its pending flag, then pumps a
        // little more so the events it queued are handled too.
        EXPECT_TRUE(WaitUntil([&] { return !dialog.IsPreviewPending(); }, 3000));
        PumpEvents(10);
    }
};

} // namespace

// ---- The one-slider dialogs --------------------------------------------------------------------

TEST_F(EffectDialogTest, OneSliderDialogsOpenAtTheirDeclaredStartWithNothingPreviewed) {
    // One row per slider dialog: its window properties and its starting control values.
    struct Start {
        const char* name;
        std::function<int()> menuId;
        const char* title;
        // Whether the dialog carries wxDIALOG_NO_PARENT, making it a top-level window of its own.
        bool ownTopLevel; // wxDIALOG_NO_PARENT
        int minimum, maximum, start;
        const char* sliderName;
        // Whether the box next to the slider is enabled; the test checks separately that it can
        // never be both enabled and editable.
        bool valueBoxEnabled;
        const char* showPreview; // nullptr: no check box
    };
    // Threshold has no preview check box, so its showPreview is null and the lambda expects no
    // m_ShowPreview child.
    const Start starts[] = {
        {"blur", MenuIdOf<tmBlur>, "Blur", false, 0, 255, 0, wxSliderNameStr, true,
         "&Show Preview"},
        {"threshold", MenuIdOf<tmThresshold>, "Thresshold", true, 0, 255, 128, "MR_ThressholdLevel",
         false, nullptr},
        {"white-balance", MenuIdOf<tmWhiteBalance>, "WhiteBalance", true, -100, 100, 0,
         "MR_ThressholdLevel", true, "&Show Preview"},
    };
    tmDocument* doc = Open(PhotoLike(60, 40));
    ASSERT_NE(doc, nullptr);
    const wxImage original = doc->m_ImageHandler.m_Current.Copy();
    for (const Start& c : starts) {
        SCOPED_TRACE(c.name);
        // Set by the lambda and checked after each case, so a menu command that reached no dialog
        // fails here.
        bool driven = false;
        // wxTEST_DIALOG runs ChooseMenu and feeds the modal dialog that comes up to Drive. The
        // lambda's return value ends the dialog: wxID_CANCEL here leaves the document untouched.
        wxTEST_DIALOG(ChooseMenu(c.menuId()), Drive<tmParameterDialog>([&](tmParameterDialog& d) {
                          driven = true;
                          EXPECT_EQ(d.GetTitle(), c.title);
                          EXPECT_EQ(d.GetName(), "dialog");
                          EXPECT_EQ(d.GetId(), 1);
                          EXPECT_EQ(d.HasFlag(wxDIALOG_NO_PARENT), c.ownTopLevel);
                          EXPECT_TRUE(d.HasFlag(wxCLOSE_BOX));
                          EXPECT_EQ(d.m_Slider->GetMin(), c.minimum);
                          EXPECT_EQ(d.m_Slider->GetMax(), c.maximum);
                          EXPECT_EQ(d.m_Slider->GetValue(), c.start);
                          EXPECT_EQ(d.m_Slider->GetName(), c.sliderName);
                          EXPECT_EQ(d.m_ValueBox->GetValue(), wxString::Format("%d", c.start));
                          // Nothing can be typed into the value box.
                          EXPECT_EQ(d.m_ValueBox->IsEnabled(), c.valueBoxEnabled);
                          EXPECT_FALSE(d.m_ValueBox->IsEnabled() && d.m_ValueBox->IsEditable());
                          auto* preview = Child<wxCheckBox>(&d, "m_ShowPreview");
                          // Returning early cancels the dialog instead of using a null check box.
                          if (c.showPreview) {
                              if (!preview) {
                                  ADD_FAILURE() << "no m_ShowPreview";
                                  return wxID_CANCEL;
                              }
                              EXPECT_TRUE(preview->GetValue());
                              EXPECT_EQ(preview->GetLabel(), c.showPreview);
                          } else {
                              EXPECT_EQ(preview, nullptr);
                          }
                          EXPECT_NE(Child<wxButton>(&d, "m_OK"), nullptr);
                          EXPECT_EQ(Child<wxButton>(&d, "m_Cancel")->GetLabel(), "&Cancel");
                          // No preview before the slider moves: the view shows the image.
                          EXPECT_TRUE(SameColours(Shown(doc), original));
                          // Cancel, so each case starts from the same unchanged document.
                          return wxID_CANCEL;
                      }));
        EXPECT_TRUE(driven);
    }
}

// ---- Blur -------------------------------------------------------------------------------------

TEST_F(EffectDialogTest, BlurOkMakesOneUndoableStepWithThePreviewedPixels) {
    tmDocument* doc = Open(PhotoLike(60, 40));
    ASSERT_NE(doc, nullptr);
    const wxImage original = doc->m_ImageHandler.m_Current.Copy();
    // The expected result of radius 7 is made once, before the dialog opens, from the copy of the
    // untouched image.
    const wxImage expected = original.Blur(7);
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmBlur>()), Drive<tmBlurDialog>([&](tmBlurDialog& d) {
                      MoveSlider(d.m_Slider, 7);
                      EXPECT_EQ(d.m_ValueBox->GetValue(), "7");
                      // Shown is compared only after the preview step has run, since the slider
                      // move only schedules it.
                      LetPreviewRun(d);
                      EXPECT_TRUE(SameColours(Shown(doc), expected));
                      return wxID_OK;
                  }));
    EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, expected));
    // One record and one undo step for one OK, named as the add-on is.
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 1);
    EXPECT_EQ(LastChangeName(doc), "Blur");
    EXPECT_TRUE(SameColours(Shown(doc), expected));
    // Undo goes through the document's command processor, as the Edit menu would, and must restore
    // the exact original pixels.
    doc->GetCommandProcessor()->Undo();
    EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, original));
}

TEST_F(EffectDialogTest, BlurRadiusIsLimitedToTheImageButTheTextShowsTheSlider) {
    tmDocument* doc = Open(PhotoLike(100, 50));
    ASSERT_NE(doc, nullptr);
    const wxImage original = doc->m_ImageHandler.m_Current.Copy();
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmBlur>()), Drive<tmBlurDialog>([&](tmBlurDialog& d) {
                      // wxEVT_SCROLL_BOTTOM is a different scroll event type from the default; the
                      // dialog must handle it too.
                      MoveSlider(d.m_Slider, 255, wxEVT_SCROLL_BOTTOM);
                      EXPECT_EQ(d.m_ValueBox->GetValue(), "255");
                      // On a 100 x 50 image the record's radius is 49 although the slider and its
                      // text read 255. The blur applied is therefore limited by the image while
                      // the dialog shows what the user chose.
                      EXPECT_EQ(dynamic_cast<tmBlurCmd*>(d.m_Record)->m_Radius, 49);
                      return wxID_OK;
                  }));
    EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, original.Blur(49)));
}

// With the slider left at 0, OK still records a Blur step even though no pixel changes.
TEST_F(EffectDialogTest, BlurOkWithoutMovingKeepsPixelsButAddsAStep) {
    tmDocument* doc = Open(PhotoLike(30, 20));
    ASSERT_NE(doc, nullptr);
    const wxImage original = doc->m_ImageHandler.m_Current.Copy();
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmBlur>()),
                  Drive<tmBlurDialog>([](tmBlurDialog&) { return wxID_OK; }));
    EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, original));
    EXPECT_EQ(LastChangeName(doc), "Blur");
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 1);
}

TEST_F(EffectDialogTest, BurstOfScrollEventsComputesOnlyTheNewestPreviewAndOkTakesTheLastValue) {
    tmDocument* doc = Open(PhotoLike(80, 60));
    ASSERT_NE(doc, nullptr);
    const wxImage original = doc->m_ImageHandler.m_Current.Copy();
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmBlur>()), Drive<tmBlurDialog>([&](tmBlurDialog& d) {
                      // The viewer's picture generation counts the pictures it is given. Comparing
                      // it before and after shows how many previews were actually computed.
                      const auto generation = doc->m_ImageViewer.PictureGeneration();
                      for (int v = 1; v <= 30; ++v)
                          MoveSlider(d.m_Slider, v);
                      LetPreviewRun(d);
                      // One preview for thirty events, and it is the last one.
                      EXPECT_EQ(doc->m_ImageViewer.PictureGeneration(), generation + 1);
                      EXPECT_TRUE(SameColours(Shown(doc), original.Blur(30)));
                      // More events and OK before their preview could run.
                      for (int v = 31; v <= 35; ++v)
                          MoveSlider(d.m_Slider, v);
                      EXPECT_TRUE(d.IsPreviewPending());
                      return wxID_OK;
                  }));
    // OK applies 35, the record's latest value, not the last preview that was shown (30).
    EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, original.Blur(35)));
}

TEST_F(EffectDialogTest, ShowPreviewUntickedShowsTheImageAndTickedBringsThePreviewBack) {
    tmDocument* doc = Open(PhotoLike(40, 30));
    ASSERT_NE(doc, nullptr);
    const wxImage original = doc->m_ImageHandler.m_Current.Copy();
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmBlur>()), Drive<tmBlurDialog>([&](tmBlurDialog& d) {
                      auto* box = Child<wxCheckBox>(&d, "m_ShowPreview");
                      MoveSlider(d.m_Slider, 5);
                      LetPreviewRun(d);
                      EXPECT_TRUE(SameColours(Shown(doc), original.Blur(5)));
                      // Unticking shows the untouched image at once, with no wait for a preview
                      // step.
                      Toggle(box, false);
                      EXPECT_TRUE(SameColours(Shown(doc), original));
                      // Moving while unticked keeps the image on view but records the value.
                      MoveSlider(d.m_Slider, 9);
                      LetPreviewRun(d);
                      EXPECT_TRUE(SameColours(Shown(doc), original));
                      // Ticking again recomputes the preview from the value recorded while
                      // unticked, 9.
                      Toggle(box, true);
                      LetPreviewRun(d);
                      EXPECT_TRUE(SameColours(Shown(doc), original.Blur(9)));
                      // Back to 0 previews the unchanged image.
                      MoveSlider(d.m_Slider, 0);
                      LetPreviewRun(d);
                      EXPECT_TRUE(SameColours(Shown(doc), original));
                      // Unticking just before OK must not stop OK from applying 9.
                      MoveSlider(d.m_Slider, 9);
                      Toggle(box, false);
                      return wxID_OK;
                  }));
    EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, original.Blur(9)));
}

// ---- Brightness and contrast ------------------------------------------------------------------

TEST_F(EffectDialogTest, BrightnessContrastPreviewsFromTheStartAndOkAppliesTheSliders) {
    tmDocument* doc = Open(PhotoLike(50, 40));
    ASSERT_NE(doc, nullptr);
    const wxImage original = doc->m_ImageHandler.m_Current.Copy();
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmBrightnessContrast>()),
                  Drive<CBrightnessContrast>([&](CBrightnessContrast& d) {
                      EXPECT_EQ(d.GetTitle(), "Brightness and Contrast");
                      // Unlike the blur dialog, this one is created with wxDIALOG_NO_PARENT.
                      EXPECT_TRUE(d.HasFlag(wxDIALOG_NO_PARENT));
                      EXPECT_EQ(d.m_Brightness->GetMin(), -100);
                      EXPECT_EQ(d.m_Contrast->GetMax(), 100);
                      EXPECT_EQ(d.m_Brightness->GetName(), "m_Brightness");
                      EXPECT_EQ(d.m_BrightnessTxt->GetLabel(), "0");
                      EXPECT_EQ(d.m_ContrastTxt->GetLabel(), "0");
                      // A static text found by its generated name, since the label has no member
                      // of its own in the dialog.
                      EXPECT_EQ(Child<wxStaticText>(&d, "WxStaticText1")->GetLabel(), "Brightness");
                      EXPECT_EQ(Child<wxCheckBox>(&d, "m_ShowPreview")->GetLabel(), "Show Preview");
                      // The preview of brightness 0, contrast 0 is on view before anything is
                      // touched.
                      EXPECT_TRUE(SameColours(Shown(doc), Toned(original, 0, 0)));
                      MoveSlider(d.m_Brightness, 100);
                      // wxEVT_SCROLL_THUMBRELEASE is another scroll event type the dialog must
                      // react to, and its label follows the same way.
                      MoveSlider(d.m_Contrast, -50, wxEVT_SCROLL_THUMBRELEASE);
                      EXPECT_EQ(d.m_BrightnessTxt->GetLabel(), "100");
                      EXPECT_EQ(d.m_ContrastTxt->GetLabel(), "-50");
                      LetPreviewRun(d);
                      EXPECT_TRUE(SameColours(Shown(doc), Toned(original, 100, -50)));
                      return wxID_OK;
                  }));
    EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, Toned(original, 100, -50)));
    EXPECT_EQ(LastChangeName(doc), "Brightness and Contrast");
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 1);
}

TEST_F(EffectDialogTest, BrightnessContrastResetAndTwoChangesUndoneOneByOne) {
    tmDocument* doc = Open(PhotoLike(50, 40));
    ASSERT_NE(doc, nullptr);
    const wxImage original = doc->m_ImageHandler.m_Current.Copy();
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmBrightnessContrast>()),
                  Drive<CBrightnessContrast>([&](CBrightnessContrast& d) {
                      MoveSlider(d.m_Brightness, -30);
                      MoveSlider(d.m_Contrast, 60);
                      // Reset sets both sliders and their labels back to 0 and schedules a fresh
                      // preview for 0, 0.
                      Click(Child<wxButton>(&d, "m_Reset"));
                      EXPECT_EQ(d.m_Brightness->GetValue(), 0);
                      EXPECT_EQ(d.m_Contrast->GetValue(), 0);
                      EXPECT_EQ(d.m_BrightnessTxt->GetLabel(), "0");
                      EXPECT_EQ(d.m_ContrastTxt->GetLabel(), "0");
                      LetPreviewRun(d);
                      EXPECT_TRUE(SameColours(Shown(doc), Toned(original, 0, 0)));
                      // Brightness is moved after Reset, so OK applies 20 and 0, not the -30 and
                      // 60 chosen earlier.
                      MoveSlider(d.m_Brightness, 20);
                      return wxID_OK;
                  }));
    // The first change, kept to check both the second dialog's result and Undo back to it.
    const wxImage first = Toned(original, 20, 0);
    ASSERT_TRUE(SameColours(doc->m_ImageHandler.m_Current, first));
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmBrightnessContrast>()),
                  Drive<CBrightnessContrast>([&](CBrightnessContrast& d) {
                      EXPECT_EQ(d.m_BrightnessTxt->GetLabel(), "0"); // starts afresh
                      MoveSlider(d.m_Contrast, 40);
                      return wxID_OK;
                  }));
    // The second change works on the result of the first, so the two tone steps are applied one
    // after the other.
    EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, Toned(first, 0, 40)));
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 2);
    // A single Undo removes only the second step, leaving the first change in place.
    doc->GetCommandProcessor()->Undo();
    EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, first));
}

// ---- Threshold --------------------------------------------------------------------------------

TEST_F(EffectDialogTest, ThresholdOkAtTheStartGivesPureBlackAndWhite) {
    tmDocument* doc = Open(PhotoLike(50, 40));
    ASSERT_NE(doc, nullptr);
    const wxImage original = doc->m_ImageHandler.m_Current.Copy();
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmThresshold>()),
                  Drive<CThresshold>([](CThresshold&) { return wxID_OK; }));
    // 128 is the slider's start value, so OK without a move applies it.
    const wxImage expected = Thresholded(original, 128);
    const tmImage& result = doc->m_ImageHandler.m_Current;
    EXPECT_TRUE(SameColours(result, expected));
    EXPECT_EQ(LastChangeName(doc), "Thresshold");
    // Every pixel must be pure black or pure white, with all three channels equal.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            const int r = result.GetRed(x, y);
            ASSERT_TRUE((r == 0 || r == 255) && result.GetGreen(x, y) == r &&
                        result.GetBlue(x, y) == r);
        }
}

TEST_F(EffectDialogTest, ThresholdPreviewStartsFromTheCurrentImageEachTime) {
    tmDocument* doc = Open(PhotoLike(50, 40));
    ASSERT_NE(doc, nullptr);
    const DocState before = StateOf(doc);
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmThresshold>()), Drive<CThresshold>([&](CThresshold& d) {
                      MoveSlider(d.m_Slider, 128);
                      LetPreviewRun(d);
                      // Copied, because the shown image changes at the next preview.
                      const wxImage at128 = Shown(doc).Copy();
                      MoveSlider(d.m_Slider, 200);
                      EXPECT_EQ(d.m_ValueBox->GetValue(), "200");
                      LetPreviewRun(d);
                      EXPECT_FALSE(SameColours(Shown(doc), at128));
                      // Returning to 128 must give exactly the first preview. Each preview starts
                      // from the current image, not from the previous preview.
                      MoveSlider(d.m_Slider, 128);
                      LetPreviewRun(d);
                      EXPECT_TRUE(SameColours(Shown(doc), at128));
                      return wxID_CANCEL;
                  }));
    // Cancel must leave the document as it was before the dialog opened.
    ExpectUnchanged(doc, before);
}

// ---- White balance ----------------------------------------------------------------------------

TEST_F(EffectDialogTest, WhiteBalanceOkWarmsTheImageAsPreviewed) {
    tmDocument* doc = Open(PhotoLike(50, 40));
    ASSERT_NE(doc, nullptr);
    const wxImage original = doc->m_ImageHandler.m_Current.Copy();
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmWhiteBalance>()),
                  Drive<tmWhiteBalanceDialog>([&](tmWhiteBalanceDialog& d) {
                      // wxEVT_SCROLL_PAGEDOWN is a further scroll event type the slider path must
                      // handle.
                      MoveSlider(d.m_Slider, 100, wxEVT_SCROLL_PAGEDOWN);
                      EXPECT_EQ(d.m_ValueBox->GetValue(), "100");
                      LetPreviewRun(d);
                      EXPECT_TRUE(SameColours(Shown(doc), Balanced(original, 100)));
                      return wxID_OK;
                  }));
    const tmImage& result = doc->m_ImageHandler.m_Current;
    EXPECT_TRUE(SameColours(result, Balanced(original, 100)));
    // At temperature 100 red is scaled by 5/4 and capped at 255. Example: red 100 becomes 125, and
    // red 220 becomes 255.
    EXPECT_EQ(result.GetRed(0, 0), std::min(255, original.GetRed(0, 0) * 5 / 4));
    // Green is expected to stay as it was at this sample pixel.
    EXPECT_EQ(result.GetGreen(7, 3), original.GetGreen(7, 3));
    EXPECT_EQ(LastChangeName(doc), "White Balance\tCtrl-W");
}

TEST_F(EffectDialogTest, CtrlWOpensWhiteBalance) {
    tmDocument* doc = Open(PhotoLike(50, 40));
    ASSERT_NE(doc, nullptr);
    tmCanvas* canvas = ViewOf(doc)->m_Canvas;
    canvas->SetFocus();
    PumpEvents(50);
    bool opened = false;
    // The wait runs inside wxTEST_DIALOG's code, so the simulated key can reach the accelerator
    // and open the dialog before the expectations are checked. The `opened` flag, set by the
    // dialog lambda, ends the wait early.
    auto pressCtrlW = [&] {
        wxUIActionSimulator sim;
        sim.Char('w', wxMOD_CONTROL);
        WaitUntil([&] { return opened; }, 3000);
    };
    wxTEST_DIALOG(pressCtrlW(), Drive<tmWhiteBalanceDialog>([&](tmWhiteBalanceDialog&) {
                      opened = true;
                      return wxID_CANCEL;
                  }));
    EXPECT_TRUE(opened);
}

// ---- Resize -----------------------------------------------------------------------------------

TEST_F(EffectDialogTest, ResizeFieldsFollowTheRatioAndOkScalesAndDropsTheSelection) {
    tmDocument* doc = Open(PhotoLike(400, 300));
    ASSERT_NE(doc, nullptr);
    const wxImage original = doc->m_ImageHandler.m_Current.Copy();
    tmSelectionHandler& selection = doc->m_Selection;
    // Corners are given with X1 > X2 and Y1 > Y2, so the result shows what OK does with a reversed
    // selection.
    selection.m_Selected = true;
    selection.m_X1 = 50;
    selection.m_Y1 = 40;
    selection.m_X2 = 10;
    selection.m_Y2 = 5;
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmResize>()), Drive<CResize>([&](CResize& d) {
                      EXPECT_EQ(d.GetTitle(), "Resize Image");
                      EXPECT_EQ(d.m_NewWidth->GetValue(), "400");
                      EXPECT_EQ(d.m_NewHeight->GetValue(), "300");
                      // 300 / 400 = 0.75, the height-to-width ratio the fields keep to.
                      EXPECT_FLOAT_EQ(d.m_Ratio, 0.75f);
                      EXPECT_EQ(d.m_NewWidth->GetName(), "m_NewWidth");
                      EXPECT_EQ(Child<wxStaticText>(&d, "WxStaticText2")->GetLabel(), "Height:");
                      struct Typed {
                          bool width;
                          const char* text;
                          const char* shownWidth;
                          const char* shownHeight;
                      };
                      // Each row types into one field and checks both fields. Height 301 gives
                      // width 401, since 301 / 0.75 ≈ 401.3. Width 30000 is held at 20000, and its
                      // height becomes 15000. Widths 0 and -5 are raised to 1 x 1. "007" reads as
                      // 7, giving height 5 because 7 × 0.75 = 5.25. Finally 200 gives 150.
                      for (const Typed& t :
                           {Typed{false, "301", "401", "301"},
                            Typed{true, "30000", "20000", "15000"}, Typed{true, "0", "1", "1"},
                            Typed{true, "-5", "1", "1"}, Typed{true, "007", "7", "5"},
                            Typed{true, "200", "200", "150"}}) {
                          Type(t.width ? d.m_NewWidth : d.m_NewHeight, t.text);
                          EXPECT_EQ(d.m_NewWidth->GetValue(), t.shownWidth) << t.text;
                          EXPECT_EQ(d.m_NewHeight->GetValue(), t.shownHeight) << t.text;
                      }
                      return wxID_OK;
                  }));
    wxImage expected = original.Copy();
    expected.Rescale(200, 150, wxIMAGE_QUALITY_HIGH);
    EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, expected));
    // The image itself must be 200 x 150, scaled with high quality as the add-on does.
    EXPECT_EQ(LastChangeName(doc), "Resize");
    // After OK the selection is dropped, a new one will start afresh, and the corners are now in
    // order: X1 went from 50 to 10 and Y2 from 5 to 40.
    EXPECT_FALSE(selection.m_Selected);
    EXPECT_TRUE(selection.m_StartNew);
    EXPECT_EQ(selection.m_X1, 10);
    EXPECT_EQ(selection.m_Y2, 40);
}

TEST_F(EffectDialogTest, ResizeLetterShowsMessageAndResetsFieldsAndRecord) {
    tmDocument* doc = Open(PhotoLike(400, 300));
    ASSERT_NE(doc, nullptr);
    doc->m_Selection.m_Selected = true;
    wxString message, caption;
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmResize>()), Drive<CResize>([&](CResize& d) {
                      Type(d.m_NewWidth, "200");
                      // A letter in the field brings up the message (kept by KeepMessage) and puts
                      // both fields back to the image's own size. It does not keep the 200 typed
                      // just before.
                      Type(d.m_NewWidth, "20x");
                      EXPECT_EQ(d.m_NewWidth->GetValue(), "400");
                      EXPECT_EQ(d.m_NewHeight->GetValue(), "300");
                      return wxID_OK;
                  }),
                  KeepMessage(&message, &caption));
    EXPECT_EQ(message, "Error: Please enter a number!");
    EXPECT_EQ(caption, "Wrong Input");
    // OK applied the size shown, not the 200 x 150 accepted before.
    EXPECT_EQ(doc->m_ImageHandler.m_Current.GetSize(), wxSize(400, 300));
    EXPECT_EQ(LastChangeName(doc), "Resize");
    // Even an OK that keeps the size drops the selection and records a Resize step.
    EXPECT_FALSE(doc->m_Selection.m_Selected);
}

TEST_F(EffectDialogTest, ResizeRefusesASizeBeyondThePixelLimitAndStaysOpen) {
    // A 1 x 2000 image typed 20000 wide would be 20000 x 40000000 pixels.
    tmDocument* doc = Open(PhotoLike(1, 2000));
    ASSERT_NE(doc, nullptr);
    const DocState before = StateOf(doc);
    wxString message;
    wxTEST_DIALOG(ChooseMenu(MenuIdOf<tmResize>()), Drive<CResize>([&](CResize& d) {
                      Type(d.m_NewWidth, "20000");
                      // The height follows the ratio of 2000 / 1, giving 20000 × 2000 = 40000000.
                      // The width of 20000 is the most the field allows, yet the pixel count is
                      // still refused.
                      EXPECT_EQ(d.m_NewHeight->GetValue(), "40000000");
                      // The OK button is clicked inside the dialog, so the refusal happens before
                      // the lambda's own result ends it.
                      Click(Child<wxButton>(&d, "m_OK"));
                      // Still open with the size typed, so the user can correct it.
                      EXPECT_EQ(d.m_NewWidth->GetValue(), "20000");
                      return wxID_CANCEL;
                  }),
                  KeepMessage(&message));
    EXPECT_TRUE(message.Contains("20000 x 40000000")) << message;
    EXPECT_TRUE(message.Contains("too large")) << message;
    ExpectUnchanged(doc, before);
}

// ---- Cancel -----------------------------------------------------------------------------------

TEST_F(EffectDialogTest, EveryDialogCancelledAfterAMoveLeavesEverythingAsItWas) {
    for (const DialogCase& c : Dialogs()) {
        SCOPED_TRACE(c.name);
        tmDocument* doc = Open(PhotoLike(45, 30));
        ASSERT_NE(doc, nullptr);
        // The selection is set so the test can show that Cancel leaves it, unlike Resize's OK.
        doc->m_Selection.m_Selected = true;
        const DocState before = StateOf(doc);
        bool driven = false;
        wxTEST_DIALOG(ChooseMenu(c.menuId()), Drive<tmEffectDialog>([&](tmEffectDialog& d) {
                          driven = true;
                          // The case's own move, so each dialog's main control is the one that
                          // changes.
                          const wxImage expected = c.move(d, before.current);
                          // Only preview dialogs can be checked for a preview; for the others the
                          // move alone is done before Cancel.
                          if (auto* previewing = dynamic_cast<tmPreviewDialog*>(&d)) {
                              LetPreviewRun(*previewing);
                              EXPECT_TRUE(SameColours(Shown(doc), expected));
                              // Shows that the move really changed the picture, so the unchanged
                              // check after Cancel means something.
                              EXPECT_FALSE(SameColours(Shown(doc), before.current));
                          }
                          return wxID_CANCEL;
                      }));
        EXPECT_TRUE(driven);
        ExpectUnchanged(doc, before);
        EXPECT_TRUE(doc->m_Selection.m_Selected);
        // Closing every document gives each case a fresh one.
        CloseAllDocuments();
    }
}

// ---- A document without a picture -------------------------------------------------------------

TEST_F(EffectDialogTest, EveryDialogSurvivesADocumentWithoutPicture) {
    // The PNG is written only to get a path, then overwritten with text, so opening the file
    // fails.
    const wxString path = WriteTempImage(PhotoLike(4, 4), "broken.png");
    std::ofstream(path.utf8_string(), std::ios::binary | std::ios::trunc) << "not a picture";
    tmDocument* doc = nullptr;
    wxString message, caption;
    // Opening reports an error through a message box, caught by KeepMessage, yet still yields a
    // document without a valid picture.
    wxTEST_DIALOG(doc = OpenDocument(path), KeepMessage(&message, &caption));
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->m_ImageHandler.m_Current.IsOk());
    EXPECT_TRUE(message.StartsWith("The image \"broken.png\" cannot be opened: ")) << message;
    EXPECT_EQ(caption, "Open Error");
    // A selection is set so commands that work on it have one to use.
    doc->m_Selection.m_Selected = true;
    doc->m_Selection.m_X2 = 3;
    doc->m_Selection.m_Y2 = 3;
    // No dialog, no message (the safety net fails the test on any), no record, no Undo entry.
    for (int id :
         {MenuIdOf<tmBlur>(), MenuIdOf<tmBrightnessContrast>(), MenuIdOf<tmThresshold>(),
          MenuIdOf<tmWhiteBalance>(), MenuIdOf<tmResize>(), MenuIdOf<tmCrop>(), MenuIdOf<tmPaste>(),
          MenuIdOf<tmNegativeEffect>(), MenuIdOf<tmLevels>(), MenuIdOf<tmSharpen>()}) {
        // Pumping after each command lets anything it queued run before the next one.
        ChooseMenu(id);
        PumpEvents(20);
    }
    EXPECT_FALSE(doc->m_ImageHandler.m_Current.IsOk());
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 0);
    EXPECT_FALSE(doc->GetCommandProcessor()->CanUndo());
    EXPECT_FALSE(doc->IsModified());
    // Zoom still works there.
    ChooseMenu(MenuIdOf<tmView200Procent>());
    // Zoom only changes the viewer's factor, so it works even with no picture.
    EXPECT_FLOAT_EQ(doc->m_ImageViewer.m_Zoom, 2.0f);
}

// ---- Legibility -------------------------------------------------------------------------------

namespace {

// Every text of the dialog fits its control (with room for the control's own border or check
// mark), every control lies inside the client area, and no two controls overlap except controls
// inside their group box. GTK's preferred sizes of buttons and entries are much larger than
// their texts need, so the texts themselves are measured.
void ExpectLegible(wxDialog& dialog, const char* name) {
    // Shown and pumped so the sizers lay the controls out at their real sizes before any rectangle
    // is read.
    dialog.Show();
    PumpEvents(100);
    // Child rectangles are relative to the client area, so the client rectangle starts at 0, 0.
    const wxRect client(wxPoint(0, 0), dialog.GetClientSize());
    std::vector<wxWindow*> controls;
    // GetChildren lists only direct children; controls nested inside another child window are not
    // checked.
    for (wxWindow* child : dialog.GetChildren())
        controls.push_back(child);
    for (wxWindow* c : controls) {
        const wxRect r = c->GetRect();
        EXPECT_TRUE(client.Contains(r))
            << name << ": " << c->GetName() << " at " << r.x << "," << r.y << " " << r.width << "x"
            << r.height << " outside the client area " << client.width << "x" << client.height;
        // wxStripMenuCodes removes the mnemonic '&', so "&Cancel" is measured as "Cancel".
        wxString text = wxStripMenuCodes(c->GetLabel());
        wxSize room(0, 0); // what the control needs besides its text
        if (auto* field = dynamic_cast<wxTextCtrl*>(c)) {
            // For a text field the value is what must fit, plus a small border.
            text = field->GetValue();
            room = wxSize(8, 2);
        } else if (dynamic_cast<wxButton*>(c)) {
            room = wxSize(8, 4);
        } else if (auto* box = dynamic_cast<wxCheckBox*>(c)) {
            // Its preferred size is the check mark plus the text.
            const wxSize best = box->GetBestSize();
            EXPECT_GE(r.width, best.x) << name << ": check box label cut";
            EXPECT_GE(r.height, best.y) << name << ": check box label cut";
            // Check boxes are checked against their best size instead and skip the text
            // measurement below.
            continue;
        } else if (dynamic_cast<wxStaticBox*>(c)) {
            // A group box's label needs extra width beside its text.
            room = wxSize(20, 0);
        } else if (!dynamic_cast<wxStaticText*>(c)) {
            // Other control types, such as sliders, are checked only for lying inside the client
            // area.
            continue;
        }
        int w = 0, h = 0;
        // Measured in the control's own font, so a larger or bold font counts.
        c->GetTextExtent(text, &w, &h);
        EXPECT_GE(r.width, w + room.x) << name << ": \"" << text << "\" cut horizontally";
        EXPECT_GE(r.height, h + room.y) << name << ": \"" << text << "\" cut vertically";
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            // Group boxes are skipped on either side of a pair, since the controls they frame lie
            // inside them.
            if (dynamic_cast<wxStaticBox*>(controls[i]) || dynamic_cast<wxStaticBox*>(controls[j]))
                continue;
            EXPECT_FALSE(controls[i]->GetRect().Intersects(controls[j]->GetRect()))
                << name << ": " << controls[i]->GetName() << " overlaps " << controls[j]->GetName();
        }
    // For looking at the dialogs: TM_DIALOG_SHOTS=<folder> saves a screenshot of each.
    if (const char* dir = std::getenv("TM_DIALOG_SHOTS")) {
        dialog.Raise();
        PumpEvents(300);
        // The screenshot uses ImageMagick's import on the whole root window, after the dialog has
        // been raised and pumped.
        const std::string command = std::string("import -window root ") + dir + "/" + name + ".png";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // Hidden again so the next dialog is measured on its own.
    dialog.Hide();
}

} // namespace

TEST_F(EffectDialogTest, EveryTextOfEveryDialogIsFullyVisible) {
    tmDocument* doc = Open(PhotoLike(400, 300));
    ASSERT_NE(doc, nullptr);
    for (const DialogCase& c : Dialogs()) {
        SCOPED_TRACE(c.name);
        // Built directly from the case, not through the menu, so the dialog exists without a modal
        // loop and can be shown and hidden freely.
        BuiltDialog built = c.build(&doc->m_ImageHandler);
        // Moved to the widest texts first where the case has a move for it; other dialogs are
        // measured as they start.
        if (c.widest)
            c.widest(*built.dialog);
        ExpectLegible(*built.dialog, c.name);
    }
    PumpEvents(50);
}

// ---- Through the real modal loop --------------------------------------------------------------

namespace {

tmEffectDialog* OpenEffectDialog() {
    // Returns the first modal tmEffectDialog among the top-level windows, or null when none is
    // modal.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<tmEffectDialog*>(window))
            if (dialog->IsModal())
                return dialog;
    return nullptr;
}

// Chooses the menu item and lets the dialog run its own modal loop; `steps` run inside it, once
// the dialog is up, and must end it. Returns whether they ran.
bool RunRealModal(int menuId, std::function<void(tmEffectDialog&)> steps) {
    bool ran = false;
    std::function<void()> attempt;
    int tries = 0;
    // ChooseMenu blocks in the dialog's ShowModal, so this callback runs inside that modal loop.
    // Until the dialog appears it posts itself again, up to 200 tries, then reports a failure
    // instead of waiting on.
    attempt = [&] {
        tmEffectDialog* dialog = OpenEffectDialog();
        if (!dialog && ++tries < 200) {
            wxTheApp->CallAfter(attempt);
            return;
        }
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog came up";
            return;
        }
        EXPECT_TRUE(dialog->IsShown());
        ran = true;
        steps(*dialog);
    };
    wxTheApp->CallAfter(attempt);
    // Real modal dialogs are allowed only for the ChooseMenu call and switched off again straight
    // after.
    AllowRealModalDialogs(true);
    ChooseMenu(menuId);
    AllowRealModalDialogs(false);
    // The idle after the loop is where a dialog destroyed the wrong way takes the program down.
    PumpEvents(200);
    // No modal effect dialog may remain once the loop has ended and idle time has passed.
    EXPECT_EQ(OpenEffectDialog(), nullptr);
    return ran;
}

// Runs `then` once the dialog's pending preview has been computed.
void AfterPreview(tmPreviewDialog* dialog, std::function<void()> then) {
    // Polls by posting itself again through CallAfter until no preview is pending, then runs
    // `then` from the event loop.
    if (dialog->IsPreviewPending()) {
        wxTheApp->CallAfter([dialog, then] { AfterPreview(dialog, then); });
        return;
    }
    then();
}

// Moves the control, checks the live preview (dialogs that have one), then ends the dialog.
// Returns the image that OK makes.
wxImage MoveCheckAndEnd(tmDocument* doc, tmEffectDialog& d, const DialogCase& c,
                        const wxImage& original, std::function<void(tmEffectDialog&)> end) {
    // The case's move runs first; its return value is what OK would make.
    const wxImage expected = c.move(d, original);
    auto* previewing = dynamic_cast<tmPreviewDialog*>(&d);
    // Dialogs without a preview end at once.
    if (!previewing) {
        end(d);
        return expected;
    }
    // The lambda copies `expected` and the case, so it does not depend on this function's frame,
    // which may be gone by the time the preview has run. The dialog is captured by reference
    // because it must still be open then.
    AfterPreview(previewing, [=, &d] {
        EXPECT_TRUE(SameColours(Shown(doc), expected)) << c.name;
        end(d);
    });
    // Returned before the dialog ends; the OK test reads it only after RunRealModal returns.
    return expected;
}

} // namespace

TEST_F(EffectDialogTest, RealModalLoopClosedByTheCloseBoxChangesNothing) {
    // One document serves every case, since closing the dialog changes nothing.
    tmDocument* doc = Open(PhotoLike(45, 30));
    ASSERT_NE(doc, nullptr);
    for (const DialogCase& c : Dialogs()) {
        SCOPED_TRACE(c.name);
        const DocState before = StateOf(doc);
        EXPECT_TRUE(RunRealModal(c.menuId(), [&](tmEffectDialog& d) {
            MoveCheckAndEnd(doc, d, c, before.current, [](tmEffectDialog& dialog) {
                // Close() sends the close event the close box would, which must end the modal loop
                // as Cancel does.
                dialog.Close(); // what the close box does
            });
        }));
        ExpectUnchanged(doc, before);
    }
}

TEST_F(EffectDialogTest, RealModalLoopConfirmedWithOkMakesTheChange) {
    for (const DialogCase& c : Dialogs()) {
        SCOPED_TRACE(c.name);
        // A new document per case, so each change is the only one in its undo history.
        tmDocument* doc = Open(PhotoLike(45, 30));
        ASSERT_NE(doc, nullptr);
        const wxImage original = doc->m_ImageHandler.m_Current.Copy();
        wxImage expected;
        EXPECT_TRUE(RunRealModal(c.menuId(), [&](tmEffectDialog& d) {
            expected = MoveCheckAndEnd(doc, d, c, original, [](tmEffectDialog& dialog) {
                // The OK button is clicked through its event, as a user's click would deliver it.
                Click(Child<wxButton>(&dialog, "m_OK"));
            });
        }));
        EXPECT_TRUE(SameColours(doc->m_ImageHandler.m_Current, expected));
        EXPECT_EQ(doc->m_CommandHandler.GetCount(), 1);
        EXPECT_EQ(LastChangeName(doc), c.changeName);
        CloseAllDocuments();
    }
}

TEST_F(EffectDialogTest, RealModalResizeRefusalKeepsTheDialogOpen) {
    tmDocument* doc = Open(PhotoLike(1, 2000));
    ASSERT_NE(doc, nullptr);
    const DocState before = StateOf(doc);
    // Lives for the whole modal run, so the refusal's message box is answered with OK inside the
    // dialog's loop and its text kept.
    MessageCatcher messages;
    EXPECT_TRUE(RunRealModal(MenuIdOf<tmResize>(), [&](tmEffectDialog& d) {
        Type(dynamic_cast<CResize&>(d).m_NewWidth, "20000");
        Click(Child<wxButton>(&d, "m_OK"));
        EXPECT_TRUE(messages.m_Message.Contains("too large")) << messages.m_Message;
        // Refused: the modal loop goes on.
        EXPECT_TRUE(d.IsModal());
        EXPECT_TRUE(d.IsShown());
        d.Close();
    }));
    ExpectUnchanged(doc, before);
}

// ---- Keyboard ---------------------------------------------------------------------------------

namespace {

// The windows that Tab visits from the dialog's first focus, once round.
std::vector<wxWindow*> TabWalk(wxDialog& dialog) {
    // Shown and raised so Tab moves focus between real on-screen controls.
    dialog.Show();
    dialog.Raise();
    PumpEvents(200);
    std::vector<wxWindow*> visited;
    wxUIActionSimulator keys;
    // At most 12 presses. The walk stops when focus returns to the first control visited, or when
    // nothing has focus.
    for (int i = 0; i < 12; ++i) {
        wxWindow* focus = wxWindow::FindFocus();
        if (!focus || (!visited.empty() && focus == visited.front()))
            break;
        EXPECT_TRUE(focus->IsShownOnScreen()) << focus->GetName() << " is not visible";
        visited.push_back(focus);
        keys.Char(WXK_TAB);
        PumpEvents(80);
    }
    dialog.Hide();
    return visited;
}

// Turns the visited windows into names for comparison with the case's tabOrder.
std::vector<wxString> Names(const std::vector<wxWindow*>& windows) {
    std::vector<wxString> names;
    for (wxWindow* w : windows)
        names.push_back(w->GetName());
    return names;
}

} // namespace

TEST_F(EffectDialogTest, TabWalksEveryDialogInReadingOrder) {
    tmDocument* doc = Open(PhotoLike(40, 30));
    ASSERT_NE(doc, nullptr);
    for (const DialogCase& c : Dialogs()) {
        SCOPED_TRACE(c.name);
        // Each dialog is built directly and walked from the focus it starts with.
        BuiltDialog built = c.build(&doc->m_ImageHandler);
        EXPECT_EQ(Names(TabWalk(*built.dialog)), c.tabOrder);
    }
}

TEST_F(EffectDialogTest, ResizeTypedWidthThenTabAndEnterResizes) {
    tmDocument* doc = Open(PhotoLike(45, 30));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(RunRealModal(MenuIdOf<tmResize>(), [&](tmEffectDialog& d) {
        auto& resize = dynamic_cast<CResize&>(d);
        // The width field is expected to have the focus when the dialog opens.
        ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == resize.m_NewWidth; }, 3000));
        // The existing text is selected, so the typed "30" replaces 45 instead of being added to
        // it.
        resize.m_NewWidth->SelectAll();
        wxUIActionSimulator keys;
        keys.Text("30");
        ASSERT_TRUE(WaitUntil([&] { return resize.m_NewWidth->GetValue() == "30"; }, 3000));
        keys.Char(WXK_TAB);
        ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == resize.m_NewHeight; }, 3000));
        // Enter in the height field acts on the dialog's default button, so the 30 x 20 size is
        // applied and the dialog closes.
        keys.Char(WXK_RETURN);
        EXPECT_TRUE(WaitUntil([&] { return !d.IsShown(); }, 3000));
    }));
    // 45 x 30 at ratio 30/45 gives 30 x 20, as a single change.
    EXPECT_EQ(doc->m_ImageHandler.m_Current.GetSize(), wxSize(30, 20));
    EXPECT_EQ(doc->m_CommandHandler.GetCount(), 1);
}

TEST_F(EffectDialogTest, EnterPressesOkInEveryPreviewDialog) {
    for (const DialogCase& c : Dialogs()) {
        SCOPED_TRACE(c.name);
        tmDocument* doc = Open(PhotoLike(45, 30));
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(RunRealModal(c.menuId(), [&](tmEffectDialog& d) {
            // Pumped so the dialog has its first focus before Enter is pressed.
            PumpEvents(100);
            // Enter with no control touched must act as OK in every dialog and record exactly one
            // change under the case's name.
            wxUIActionSimulator().Char(WXK_RETURN);
            EXPECT_TRUE(WaitUntil([&] { return !d.IsShown(); }, 3000));
        }));
        EXPECT_EQ(doc->m_CommandHandler.GetCount(), 1);
        EXPECT_EQ(LastChangeName(doc), c.changeName);
        CloseAllDocuments();
    }
}
