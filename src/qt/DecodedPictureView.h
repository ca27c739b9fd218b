#pragma once

// Shows an Image control's decoded picture (a picture file, the About window's
// background): at its own size from the top left, or stretched to the control.

#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/Controls.h"
#include "platform/Picture.h"

namespace zeadc {

class DecodedPictureView final : public QWidget {
    Q_OBJECT
  public:
    DecodedPictureView(const Image& image, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const Image& image_;
    // The picture converted once; redone only when the control holds another picture.
    std::shared_ptr<const Picture> shown_;
    QImage converted_;
};

}  // namespace zeadc
