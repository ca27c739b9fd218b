#include "qt/QtPictures.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSvgRenderer>
#include <QTreeView>

#include "platform/Errors.h"
#include "platform/Files.h"

namespace zeadc {

namespace {

// Drawings larger than this are refused rather than drawn in memory.
constexpr int kMaxSvgSide = 16384;
// Room for the file dialog's side bar and its columns: a name, a size, a type and a date.
constexpr QSize kFileDialogSize(900, 500);
// Beyond a text in a field: its frame and margins.
constexpr int kFieldRoom = 16;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Qt's own file dialog lists sizes and dates in the system's locale, English unless the
// desktop says otherwise: they are shown in Russian, as the rest of the dialog is.
class RussianFileColumns final : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files) return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == kSizeColumn && !files->isDir(source))
            return sizeText(files->size(source));
        if (index.column() == kDateColumn)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }

  private:
    // As the desktop's file managers write it: "2,93 КБ".
    static QString sizeText(qint64 bytes) {
        if (bytes < 1024) return QString::number(bytes) + QString::fromUtf8(" байт");
        const char* units[] = {"КБ", "МБ", "ГБ", "ТБ"};
        double size = static_cast<double>(bytes) / 1024;
        std::size_t unit = 0;
        for (; size >= 1024 && unit + 1 < std::size(units); ++unit) size /= 1024;
        return QLocale().toString(size, 'f', 2) + ' ' + QString::fromUtf8(units[unit]);
    }

    static constexpr int kSizeColumn = 1;
    static constexpr int kDateColumn = 3;
};

// It also opens too narrow for its columns: each column but the name's takes the room its
// title and its entries need, and the dialog is wide enough for them all.
int showFileDialog(QFileDialog& dialog) {
    RussianFileColumns columns;
    dialog.setProxyModel(&columns);
    if (auto* files = dialog.findChild<QTreeView*>("treeView")) {
        QHeaderView* header = files->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        dialog.resize(dialog.sizeHint().expandedTo(kFileDialogSize));
    }
    const int result = dialog.exec();
    dialog.setProxyModel(nullptr);
    return result;
}

}  // namespace

QWidget* dialogOwner(QWidget* fallback) {
    // The window the command came from, so the box stands over it (the history window, say)
    // rather than behind it over the main window.
    if (QWidget* active = QApplication::activeWindow()) return active;
    return fallback;
}

QImage toQImage(const Picture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width; ++x) row[x] = picture.pixel(x, y);
    }
    return image;
}

Picture toPicture(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Picture p(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) p.pixel(x, y) = row[x];
    }
    return p;
}

Picture QtPictureCodecs::decodeRaster(const std::string& bytes, RasterFormat format) {
    const char* kind = format == RasterFormat::Bitmap ? "BMP" : "ICO";
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<int>(bytes.size()), kind) ||
        image.isNull())
        throw AppError(std::string("файл не является рисунком ") + kind);
    return toPicture(image);
}

Picture QtPictureCodecs::renderSvg(const std::string& svg) {
    QSvgRenderer renderer(QByteArray::fromStdString(svg));
    const QSize size = renderer.defaultSize();
    if (!renderer.isValid() || size.isEmpty() || size.width() > kMaxSvgSide ||
        size.height() > kMaxSvgSide)
        throw AppError("рисунок метафайла не удалось построить");
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return toPicture(image);
}

QString toQtFilter(const std::string& filter) {
    const QStringList parts = qs(filter).split('|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // The description carries its patterns for the reader; Qt wants them once, its way.
        const qsizetype open = description.lastIndexOf(" (");
        if (open > 0 && description.endsWith(')')) description.truncate(open);
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        entries << description + " (" + patterns + ")";
    }
    return entries.join(";;");
}

std::optional<std::string> QtPictureDialogs::openPicture(const std::string& filter) {
    QFileDialog dialog(dialogOwner(parent_), QString::fromUtf8("Открыть рисунок"), QString(),
                       toQtFilter(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosenFile(dialog);
}

std::optional<std::string> QtPictureDialogs::savePicture(const std::string& defaultName,
                                                         const std::string& filter,
                                                         const std::string& title) {
    QFileDialog dialog(dialogOwner(parent_), qs(title), QDir::currentPath(), toQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Replacing is asked by the caller, once; the dialog adds no extension.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(qs(defaultName));
    return chosenFile(dialog);
}

std::optional<std::string> QtPictureDialogs::chosenFile(QFileDialog& dialog) {
    if (showFileDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath().toStdString();
}

bool QtPictureDialogs::confirmReplace(const std::string& path, const std::string& title) {
    return QMessageBox::question(
               dialogOwner(parent_), qs(title),
               QString::fromUtf8("Файл \"%1\" уже существует.\nЗаменить его?").arg(qs(path)),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

QtPrinter::QtPrinter(Dialog dialog) : dialog_(std::move(dialog)) {}

QtPrinter::~QtPrinter() {
    if (painter_) abortDoc();
}

bool QtPrinter::printDialog() {
    if (painter_) abortDoc();
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // No printer on this desktop: the page goes into a PDF file in the working folder.
        printer_->setOutputFormat(QPrinter::PdfFormat);
        // The resolution of a common office printer, so the page reads as it would on paper.
        printer_->setResolution(600);
        printer_->setOutputFileName(QDir::current().absoluteFilePath(
            QDateTime::currentDateTime().toString("MM.dd.yy_hh.mm.ss") + ".pdf"));
    }
    if (dialog_) return dialog_(*printer_, dialogOwner(parent_));
    QPrintDialog dialog(printer_.get(), dialogOwner(parent_));
    // The output file's field as wide as the whole path, as the operator reads it.
    if (auto* path = dialog.findChild<QLineEdit*>("filename"))
        path->setMinimumWidth(path->fontMetrics().horizontalAdvance(
                                  QDir::toNativeSeparators(printer_->outputFileName())) +
                              kFieldRoom);
    return dialog.exec() == QDialog::Accepted;
}

void QtPrinter::beginDoc() {
    if (!printer_) throw AppError("Принтер не выбран");
    dropDocument();
    if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty()) {
        // The same page as the printer would make of it: its layout and resolution.
        pdfTarget_ = printer_->outputFileName();
        pdfBytes_ = std::make_unique<QBuffer>();
        pdfBytes_->open(QIODevice::WriteOnly);
        pdf_ = std::make_unique<QPdfWriter>(pdfBytes_.get());
        pdf_->setResolution(printer_->resolution());
        pdf_->setPageLayout(printer_->pageLayout());
        pdf_->setCreator(printer_->creator());
        pdf_->setTitle(printer_->docName());
    }
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&device())) {
        dropDocument();
        throw AppError("Печать не началась: принтер недоступен");
    }
}

QPagedPaintDevice& QtPrinter::device() const {
    if (pdf_) return *pdf_;
    if (!printer_) throw AppError("Принтер не выбран");
    return *printer_;
}

QPainter& QtPrinter::painter() {
    if (!painter_) throw AppError("Печать не начата");
    return *painter_;
}

int QtPrinter::pageWidth() const {
    return device().width();
}

void QtPrinter::stretchDraw(const Rect& dest, const Picture& picture) {
    painter().drawImage(QRect(dest.left, dest.top, dest.width(), dest.height()), toQImage(picture));
}

void QtPrinter::textOut(int x, int y, const std::string& text) {
    QPainter& p = painter();
    p.setPen(Qt::black);
    p.drawText(x, y + p.fontMetrics().ascent(), qs(text));
}

void QtPrinter::endDoc() {
    const bool ended = painter().end();
    painter_.reset();
    if (!pdf_) {
        if (!ended || printer_->printerState() == QPrinter::Error) throw AppError("Ошибка печати");
        return;
    }
    const QString target = pdfTarget_;
    const QByteArray bytes = pdfBytes_->data();
    dropDocument();
    if (!ended) throw AppError("Ошибка печати");
    writeFileAtomic(QFile::encodeName(target).toStdString(), bytes.toStdString());
}

void QtPrinter::abortDoc() {
    if (!painter_) return;
    if (!pdf_) printer_->abort();
    painter_->end();
    dropDocument();
}

void QtPrinter::dropDocument() {
    painter_.reset();
    pdf_.reset();
    pdfBytes_.reset();
    pdfTarget_.clear();
}

}  // namespace zeadc
