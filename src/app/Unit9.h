#pragma once

// The About window: the device and program titles and their makers' credits over a
// background picture, closed by its bevel-and-label OK.
//
// The picture and the credit texts belong to whoever deploys the program. They are read
// from the folder "about" beside the program (../share/zeadc/about once installed):
// "about.jpg" and "about.txt" when the deployer put them there, otherwise our neutral
// "default.jpg" and "default.txt".

#include <array>
#include <functional>
#include <string>

#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Picture.h"
#include "platform/Services.h"
#include "window/Window.h"

namespace zeadc {

inline constexpr const char* kAboutCaption = "Об авторах";
inline constexpr const char* kAboutFolder = "about";

// The deployer's texts. Missing keys keep the neutral defaults.
struct AboutTexts {
    std::array<std::string, 3> software;  // name, web address, e-mail
    std::array<std::string, 3> hardware;
    std::string credit;
    std::array<std::string, 3> notes;
};

AboutTexts neutralAboutTexts();
// "key = value" lines in UTF-8; "#" starts a comment line. Keys: software.name,
// software.web, software.mail, hardware.name, hardware.web, hardware.mail, credit,
// note1, note2, note3. Unknown keys are ignored.
AboutTexts parseAboutTexts(const std::string& text, AboutTexts base = neutralAboutTexts());

class TForm9 : public FormWindow {
  public:
    static constexpr int kPictureWidth = 420;
    static constexpr int kPictureHeight = 240;

    // folder: where the picture and texts are looked for.
    explicit TForm9(WindowContext& ctx, std::string folder = aboutFolder());
    // The folder "about" beside the program, or in the installed program's shared data
    // folder (../share/zeadc/about).
    static std::string aboutFolder();

    // Window.
    void create(const SettingsRecord*) override { FormCreate(); }
    void declare(Declarations& d) override;
    void colourUses(ColourUses&) override {}

    // Reads the picture and texts, then places the window low in the centre of the desktop.
    // A deployer's file that cannot be used is reported, and ours stands in for it.
    void FormCreate();

    void Label1MouseDown();
    void Label1MouseUp();
    void Label1Click();

    Image Image1{"Image1"};
    std::array<Label, 3> Titles{Label{"Label2"}, Label{"Label3"}, Label{"Label4"}};
    Label SoftwareHeading{"Label5", "Автор программной части:"};
    Label HardwareHeading{"Label6", "Автор аппаратной части:"};
    std::array<Label, 3> SoftwareLines{Label{"Label7"}, Label{"Label8"}, Label{"Label9"}};
    std::array<Label, 3> HardwareLines{Label{"Label10"}, Label{"Label11"}, Label{"Label12"}};
    Label CreditLine{"Label13"};
    std::array<Label, 3> NoteLines{Label{"Label14"}, Label{"Label15"}, Label{"Label16"}};
    Panel Bevel1{"Bevel1"};
    Label Label1{"Label1", "          OK          "};

  private:
    void layOut();
    void loadContent();
    void applyTexts(const AboutTexts& texts);

    WindowContext& ctx_;
    std::string folder_;
};

}  // namespace zeadc
