#pragma once
// Whether a list shows the whole glyphs of its rows, read from the pixels it draws.
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

/// How much of the marks that set two rows of view apart the list shows ("Groß-Öhler" and
/// "Groß-Ohler": the dots): the ink of the row with the marks less the ink of the row without,
/// as a share of the same difference drawn in the view's font with room to spare. Near 1 when
/// the marks are whole, near 0 when the rows cut them off. Both rows are to be drawn alike
/// (neither selected) on a light background.
inline double ShownShareOfMarks(QAbstractItemView *view, int markedRow, int plainRow)
{
    const auto ink = [](const QImage &image) {
        const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        qint64 sum = 0;
        for (int y = 0; y < gray.height(); ++y) {
            const uchar *line = gray.constScanLine(y);
            for (int x = 0; x < gray.width(); ++x)
                sum += 255 - line[x];
        }
        return sum;
    };
    const auto shown = [view](int row) {
        return view->viewport()->grab(view->visualRect(view->model()->index(row, 0))).toImage();
    };
    const auto free = [view](int row) {
        const QString text = view->model()->index(row, 0).data().toString();
        const QFontMetrics metrics(view->font());
        QImage image(metrics.horizontalAdvance(text) + 8, 3 * metrics.height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(view->font());
        painter.setPen(Qt::black);
        painter.drawText(4, metrics.height() + metrics.ascent(), text);
        return image;
    };
    const qint64 marks = ink(free(markedRow)) - ink(free(plainRow));
    return marks > 0
        ? static_cast<double>(ink(shown(markedRow)) - ink(shown(plainRow))) / static_cast<double>(marks)
        : 0.0;
}
