#pragma once

// The program's own pictures for tool buttons, menu items and the tray, drawn in code and
// registered by name: a command declares its picture by that name, and start-up stops on
// one that nobody paints.

#include <QIcon>
#include <QPainter>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeadc {

class GlyphPainters {
  public:
    // Paints on a transparent 32 x 32 picture, antialiased.
    using Painter = std::function<void(QPainter&)>;
    // Throws naming a glyph painted twice.
    explicit GlyphPainters(std::vector<std::pair<std::string, Painter>> painters);
    const Painter* find(std::string_view name) const;
    bool has(std::string_view name) const { return find(name) != nullptr; }
    std::vector<std::string> names() const;

  private:
    std::vector<std::pair<std::string, Painter>> painters_;
};

// Every picture the program paints.
const GlyphPainters& glyphPainters();
// No icon for a name nobody paints (an empty one: no picture).
QIcon glyphIcon(std::string_view glyph);
QIcon applicationIcon();

}  // namespace zeadc
