#pragma once

// Services the front end provides to the core.

#include <string>

namespace zeadc {

struct DesktopSize {
    int width = 1920;
    int height = 1080;
};

class Desktop {
  public:
    virtual ~Desktop() = default;
    virtual DesktopSize size() const = 0;
};

class FixedDesktop final : public Desktop {
  public:
    explicit FixedDesktop(DesktopSize s = {}) : size_(s) {}
    DesktopSize size() const override { return size_; }
    void set(DesktopSize s) { size_ = s; }

  private:
    DesktopSize size_;
};

// A tone of the given frequency and length, played synchronously and in call order.
// With no sound device it plays nothing and reports nothing.
class Speaker {
  public:
    virtual ~Speaker() = default;
    virtual void beep(int hz, int ms) = 0;
};

}  // namespace zeadc
