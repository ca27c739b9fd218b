/*
 * Builds the About window and fills it from a folder of pictures and texts. The constructor only
 * lays out the controls at fixed pixel positions and attaches the handlers; the content arrives
 * later, when FormCreate calls loadContent and then places the window. Texts travel as one
 * AboutTexts value: the neutral set is the base, parseAboutTexts overwrites the keys a file gives,
 * and applyTexts copies the result into the captions. The command registered in declare shows the
 * window, and a click on the OK label hides it.
 */
#include "app/Unit9.h"

#include <memory>

#include "pictures/JpegDecoder.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/ProgramDir.h"

namespace zeadc {

namespace {

constexpr int kMargin = 8;
// Both columns must fit the 420-pixel picture: the left one spans 8 to 212 and the right one 214
// to 418, so a wider column also means moving kRightColumn.
constexpr int kColumnWidth = 204;
constexpr int kRightColumn = 214;
constexpr int kTitleTop = 6;
constexpr int kTitleStep = 18;
constexpr int kHeadingTop = 70;
constexpr int kColumnStep = 18;
constexpr int kCreditTop = 148;
constexpr int kNoteStep = 14;
constexpr int kOkWidth = 81;
constexpr int kOkHeight = 25;
constexpr int kOkLabelWidth = 97;
constexpr int kOkBottomGap = 5;

Font pixelFont(int height, bool bold = false) {
    Font f;
    f.size = 0;
    f.pixelHeight = height;
    f.bold = bold;
    return f;
}

// The carriage return counts as blank because parseAboutTexts splits on '\n' alone; files with
// CRLF line ends therefore give the same keys and values.
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

}  // namespace

AboutTexts neutralAboutTexts() {
    AboutTexts t;
    t.software = {"не указан", "", ""};
    t.hardware = {"не указан", "", ""};
    t.credit = "Программа сбора данных с пятиканального 10-разрядного АЦП.";
    t.notes = {"Настройки хранятся в файле ZE_adc.dat рабочей папки.",
               "Формулы F1..F5 хранятся в файле ZE_adcFX.ini.",
               "Справка: меню «Помощь», пункт «Справка»."};
    return t;
}

AboutTexts parseAboutTexts(const std::string& text, AboutTexts t) {
    std::size_t pos = 0;
    // With <= an empty text still gets one pass, over an empty line. The loop ends because a last
    // line without '\n' sets end to text.size() and pos to one past it.
    while (pos <= text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == '#') continue;
        // Only the first '=' separates, so a web address that itself contains '=' stays whole in
        // the value.
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim(line.substr(0, eq));
        // An empty value is stored too: "credit =" blanks the default line, whereas leaving the
        // key out keeps it.
        const std::string value = trim(line.substr(eq + 1));
        static const char* const kColumnKeys[] = {"name", "web", "mail"};
        // Index i ties the key to its slot: for i = 1, "software.web" fills software[1] and
        // "note2" fills notes[1]. A key given twice keeps its last value.
        for (std::size_t i = 0; i < 3; ++i) {
            if (key == std::string("software.") + kColumnKeys[i]) t.software[i] = value;
            if (key == std::string("hardware.") + kColumnKeys[i]) t.hardware[i] = value;
            if (key == "note" + std::to_string(i + 1)) t.notes[i] = value;
        }
        if (key == "credit") t.credit = value;
    }
    return t;
}

std::string TForm9::aboutFolder() {
    return shippedPath(kAboutFolder);
}

TForm9::TForm9(WindowContext& ctx, std::string folder)
    : FormWindow(ctx.windows, "Form9", kAboutCaption), ctx_(ctx), folder_(std::move(folder)) {
    setStayOnTop(true);
    setBorderStyle(BorderStyle::Single);
    layOut();
    // The handlers sit on the label because it covers the bevel completely; pressing it lowers the
    // bevel beneath, which makes the pair look like one button.
    Label1.onMouseDown = [this] { Label1MouseDown(); };
    Label1.onMouseUp = [this] { Label1MouseUp(); };
    Label1.onClick = [this] { Label1Click(); };
}

void TForm9::layOut() {
    add(Image1, nullptr, 0, 0, kPictureWidth, kPictureHeight);
    // Stretching lets a picture of other dimensions fill the fixed 420 by 240 area, on which all
    // the positions below depend.
    Image1.setStretch(true);
    static const char* const kTitles[] = {"ЗЕ-VAV2", "зелонский",
                                          "аналогово-цифровой преобразователь"};
    for (std::size_t i = 0; i < Titles.size(); ++i) {
        add(Titles[i], nullptr, 0, kTitleTop + static_cast<int>(i) * kTitleStep, kPictureWidth,
            kTitleStep);
        Titles[i].setCaption(kTitles[i]);
        Titles[i].setFont(pixelFont(16, true));
        Titles[i].setCentred(true);
    }
    add(SoftwareHeading, nullptr, kMargin, kHeadingTop, kColumnWidth, kColumnStep);
    add(HardwareHeading, nullptr, kRightColumn, kHeadingTop, kColumnWidth, kColumnStep);
    for (std::size_t i = 0; i < 3; ++i) {
        // The rows start at 88, 106 and 124, so the last ends at 142, six pixels above the credit
        // line.
        const int top = kHeadingTop + static_cast<int>(i + 1) * kColumnStep;
        add(SoftwareLines[i], nullptr, kMargin, top, kColumnWidth, kColumnStep);
        add(HardwareLines[i], nullptr, kRightColumn, top, kColumnWidth, kColumnStep);
    }
    for (Label* l : {&SoftwareHeading, &HardwareHeading, &SoftwareLines[0], &SoftwareLines[1],
                     &SoftwareLines[2], &HardwareLines[0], &HardwareLines[1], &HardwareLines[2]})
        l->setFont(pixelFont(16));
    add(CreditLine, nullptr, kMargin, kCreditTop, kPictureWidth - 2 * kMargin, kNoteStep);
    CreditLine.setFont(pixelFont(11));
    // The notes start at 162, 176 and 190 and end at 204; a fourth would run into the OK control
    // at 210.
    for (std::size_t i = 0; i < NoteLines.size(); ++i) {
        add(NoteLines[i], nullptr, kMargin, kCreditTop + static_cast<int>(i + 1) * kNoteStep,
            kPictureWidth - 2 * kMargin, kNoteStep);
        NoteLines[i].setFont(pixelFont(11));
    }
    // The OK control at the bottom centre: a raised bevel with a label over it.
    const int okLeft = (kPictureWidth - kOkWidth + 1) / 2;
    // This gives 240 - 25 - 5 = 210, and okLeft is 170. The label starts at 170 - (97 - 81) / 2 =
    // 162, eight pixels beyond the bevel on either side.
    const int okTop = kPictureHeight - kOkHeight - kOkBottomGap;
    add(Bevel1, nullptr, okLeft, okTop, kOkWidth, kOkHeight);
    Bevel1.setBevelOuter(Bevel::Raised);
    // The label sizes itself to its caption, a little wider than the bevel under it.
    add(Label1, nullptr, okLeft - (kOkLabelWidth - kOkWidth) / 2, okTop, kOkLabelWidth, kOkHeight);
    Label1.setFont(pixelFont(13));
    Label1.setCentred(true);
    setSize(kPictureWidth, kPictureHeight);
    setClientSize(kPictureWidth, kPictureHeight);
}

void TForm9::applyTexts(const AboutTexts& t) {
    for (std::size_t i = 0; i < 3; ++i) {
        SoftwareLines[i].setCaption(t.software[i]);
        HardwareLines[i].setCaption(t.hardware[i]);
        NoteLines[i].setCaption(t.notes[i]);
    }
    CreditLine.setCaption(t.credit);
}

void TForm9::loadContent() {
    // A deployer's file that cannot be used is reported, and ours stands in for it.
    auto read = [this](const std::string& own, const std::string& ours, auto use) {
        // The first file that loads ends the search. A missing file is passed over silently, while
        // an AppError is reported before the next name is tried.
        for (const std::string& name : {own, ours}) {
            const std::string path = folder_ + "/" + name;
            if (!fileExists(path)) continue;
            try {
                // The use step runs inside the try, so a file that reads well but fails to decode
                // also falls back to the second name.
                use(readWholeFile(path));
                return;
            } catch (const AppError& e) {
                ctx_.report("Окно «" + std::string(kAboutCaption) + "»: \"" + absolutePath(path) +
                            "\": " + e.what());
            }
        }
    };
    // Set first so that the labels have text even if neither file can be used.
    applyTexts(neutralAboutTexts());
    // Parsing starts from the built-in neutral texts, so a key absent from about.txt does not take
    // its value from default.txt.
    read("about.txt", "default.txt",
         [this](const std::string& text) { applyTexts(parseAboutTexts(text)); });
    read("about.jpg", "default.jpg", [this](const std::string& bytes) {
        Image1.setPicture(std::make_shared<const Picture>(decodeJpeg(bytes)));
    });
}

void TForm9::declare(Declarations& d) {
    // The command captures this, so the form must outlive whatever may still run it.
    d.command({.name = "N18Click",
               .menu = "Помощь",
               .menuItem = "О программе",
               .toolHint = "Об авторах",
               .glyph = "About",
               .run = [this] { show(); }});
}

void TForm9::FormCreate() {
    loadContent();
    const DesktopSize d = ctx_.services.desktop.size();
    placeLowCentre(d.width, d.height);
}

void TForm9::Label1MouseDown() {
    Bevel1.setBevelOuter(Bevel::Lowered);
}

void TForm9::Label1MouseUp() {
    Bevel1.setBevelOuter(Bevel::Raised);
}

void TForm9::Label1Click() {
    hide();
}

}  // namespace zeadc
