/*
 * Turns a laid-out report into painting on a paged device and, for PDFs, into a file.
 * LayOutReportFor measures the device's page and the report font in the device's own dots and
 * passes both to LayOutReport. DrawReport then walks the resulting pages and draws each header,
 * stamp and cell clipped to its rectangle. TPdfInMemory points a QPdfWriter at a QBuffer, so a PDF
 * goes through the same lay-out-then-draw path and reaches the disk through SaveFileBytes only
 * after every page is drawn.
 */
#include "report/ReportRenderer.h"

#include "files/FileSaving.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace {

// PDF pages are drawn at this resolution; fine enough for any font size.
constexpr int PdfResolution = 600;

// The part of a text that starts inside its clip rectangle. What the clip cuts off entirely is
// not drawn at all, so a PDF's text holds what the page shows.
QString VisibleText(const TPlacedText &placed, const QFontMetrics &metrics) {
  // A character is kept while its left edge lies left of the clip's right edge. With Origin.x 100,
  // a right edge of 150 and characters 20 dots wide, the prefixes end at 100, 120 and 140, so
  // three characters are kept, and the clip then cuts the third at 150.
  const int right = placed.Clip.x() + placed.Clip.width();
  qsizetype length = 0;
  while (length < placed.Text.size() &&
         placed.Origin.x() + metrics.horizontalAdvance(placed.Text.left(length)) < right)
    ++length;
  return placed.Text.left(length);
}

void DrawClipped(QPainter &painter, const TPlacedText &placed) {
  if (placed.Text.isEmpty() || placed.Clip.isEmpty())
    return;
  const QString visible = VisibleText(placed, painter.fontMetrics());
  painter.save();
  painter.setClipRect(placed.Clip);
  // drawText takes the baseline, so adding the ascent puts the top of the glyphs at Origin.y, the
  // top-left corner the layout placed.
  painter.drawText(QPoint(placed.Origin.x(), placed.Origin.y() + painter.fontMetrics().ascent()), visible);
  painter.restore();
}

// A PDF writer that draws into memory: the file is written in one piece once the report is
// complete, like a settings file, so a full disk never leaves a damaged or empty PDF.
class TPdfInMemory {
public:
  // Bytes_ is declared before Writer_, so the buffer exists when the writer is given its address.
  // It is opened before anything is drawn into it.
  TPdfInMemory(const QPageLayout &layout, int resolution) : Writer_(&Bytes_) {
    Bytes_.open(QIODevice::WriteOnly);
    Writer_.setResolution(resolution);
    Writer_.setPageLayout(layout);
    Writer_.setCreator(QStringLiteral("KEB QOR Programmer"));
  }

  QPdfWriter &Writer() { return Writer_; }

  bool DrawAndSave(const QString &path, const TPagedReport &report, const QFont &font) {
    Writer_.setTitle(report.Title);
    // Drawing runs first and short-circuits. The buffer holds a finished document only after
    // DrawReport's painter.end(), and a failed drawing saves nothing.
    return DrawReport(Writer_, report, font) && SaveFileBytes(path, Bytes_.data()) == TSaveResult::Saved;
  }

private:
  QBuffer Bytes_;
  QPdfWriter Writer_;
};

} // namespace

TPageMetrics PageMetricsOf(const QPagedPaintDevice &device) {
  const QPageLayout layout = device.pageLayout();
  // The vertical resolution converts both rectangles. The printable rectangle's left and top are
  // its offsets from the paper's edge.
  const int resolution = device.logicalDpiY();
  const QRect paper = layout.fullRectPixels(resolution);
  const QRect printable = layout.paintRectPixels(resolution);
  TPageMetrics page;
  page.ResolutionX = device.logicalDpiX();
  page.ResolutionY = resolution;
  page.PhysicalWidth = paper.width();
  page.PhysicalHeight = paper.height();
  page.PrintableWidth = printable.width();
  page.PrintableHeight = printable.height();
  page.OffsetLeft = printable.left();
  page.OffsetTop = printable.top();
  return page;
}

TPagedReport LayOutReportFor(QPagedPaintDevice &device, const TDecoderConfiguration &config,
                             const TReportOptions &options) {
  const TReportContent content = ReportContent(config, options.Sections);
  const QFontMetrics metrics(options.Font, &device);
  const int lineHeight = metrics.size(Qt::TextSingleLine, QString::fromLatin1(LineHeightSample)).height();
  // TPagedReport keeps no function, so the lambda's reference to metrics is not used after this
  // call returns.
  return LayOutReport(content, PageMetricsOf(device), options.Margins, lineHeight,
                      [&metrics](const QString &text) { return metrics.horizontalAdvance(text); });
}

bool DrawReport(QPagedPaintDevice &device, const TPagedReport &report, const QFont &font) {
  QPainter painter;
  if (!painter.begin(&device))
    return false;
  painter.setFont(font);
  painter.setPen(Qt::black);
  bool first = true;
  for (const TReportPage &page : report.Pages) {
    // The first page is open once begin succeeds, so newPage is asked for only between pages. A
    // failure ends the painter before returning.
    if (!first && !device.newPage()) {
      painter.end();
      return false;
    }
    first = false;
    DrawClipped(painter, page.Header);
    DrawClipped(painter, page.Stamp);
    for (const TPlacedText &cell : page.Cells)
      DrawClipped(painter, cell);
  }
  return painter.end();
}

bool SaveReportPdf(const QString &path, const TPagedReport &report, const QFont &font,
                   const QPageLayout &layout, int resolution) {
  return TPdfInMemory(layout, resolution).DrawAndSave(path, report, font);
}

TReportOutcome WriteReportPdf(const QString &path, const TDecoderConfiguration &config,
                              const TReportOptions &options, bool portrait) {
  // Zero margins make the printable area the whole A4 sheet. The layout is measured on this same
  // writer, so the resolution and paper it is laid out for are the ones the drawing uses.
  TPdfInMemory pdf(QPageLayout(QPageSize(QPageSize::A4),
                               portrait ? QPageLayout::Portrait : QPageLayout::Landscape, QMarginsF()),
                   PdfResolution);
  TReportOutcome outcome;
  const TPagedReport report = LayOutReportFor(pdf.Writer(), config, options);
  outcome.Refusal = report.Refusal;
  if (!report)
    return outcome;
  outcome.PageCount = report.PageCount;
  outcome.DeviceFailed = !pdf.DrawAndSave(path, report, options.Font);
  return outcome;
}
