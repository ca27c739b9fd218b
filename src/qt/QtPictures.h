#pragma once

// The picture services on Qt: bitmaps and icons through QImage, metafile drawings through
// Qt SVG, the picture dialogs, and printing through Qt Print Support (a PDF file when the
// desktop has no printer).

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/Picture.h"
#include "platform/PictureDialogs.h"
#include "platform/Printer.h"

class QBuffer;
class QFileDialog;
class QPagedPaintDevice;
class QPainter;
class QPdfWriter;
class QPrinter;

namespace zeadc {

QImage toQImage(const Picture& picture);
Picture toPicture(const QImage& image);

class QtPictureCodecs final : public PictureCodecs {
  public:
    Picture decodeRaster(const std::string& bytes, RasterFormat format) override;
    Picture renderSvg(const std::string& svg) override;
};

// The window a file or print box opened now belongs to: the active one, else fallback.
QWidget* dialogOwner(QWidget* fallback);

// "Описание (*.a)|*.a|..." as Qt's "Описание (*.a);;..." filter.
QString toQtFilter(const std::string& filter);

class QtPictureDialogs final : public PictureDialogs {
  public:
    void setParent(QWidget* parent) { parent_ = parent; }
    std::optional<std::string> openPicture(const std::string& filter) override;
    std::optional<std::string> savePicture(const std::string& defaultName,
                                           const std::string& filter,
                                           const std::string& title) override;
    bool confirmReplace(const std::string& path, const std::string& title) override;

  private:
    static std::optional<std::string> chosenFile(QFileDialog& dialog);

    QPointer<QWidget> parent_;
};

class QtPrinter final : public Printer {
  public:
    // Shows the print dialog for a printer; true when the operator confirms. Tests put a
    // PDF file name in instead of asking.
    using Dialog = std::function<bool(QPrinter&, QWidget* parent)>;
    explicit QtPrinter(Dialog dialog = {});
    ~QtPrinter() override;
    void setParent(QWidget* parent) { parent_ = parent; }

    bool printDialog() override;
    void beginDoc() override;
    void endDoc() override;
    void abortDoc() override;
    int pageWidth() const override;
    void stretchDraw(const Rect& dest, const Picture& picture) override;
    void textOut(int x, int y, const std::string& text) override;

  private:
    QPainter& painter();
    // Where the page is drawn: the PDF in memory, or the printer.
    QPagedPaintDevice& device() const;
    void dropDocument();

    Dialog dialog_;
    QPointer<QWidget> parent_;
    std::unique_ptr<QPrinter> printer_;
    // A PDF file is drawn in memory and written whole through the file layer, as every
    // other file is: links, read-only files and a full disk are handled there.
    QString pdfTarget_;
    std::unique_ptr<QBuffer> pdfBytes_;
    std::unique_ptr<QPdfWriter> pdf_;
    std::unique_ptr<QPainter> painter_;
};

}  // namespace zeadc
