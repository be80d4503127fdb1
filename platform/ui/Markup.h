#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>

class QPainter;

namespace platform::ui {

// A small layout markup, the one the terminal's framed list items are written in:
//   Border      BorderThickness, BorderBrush, Background, Margin, Padding, Width, Height
//   StackPanel  Orientation ("Horizontal" or vertical), Margin
//   Grid        Grid.ColumnDefinitions / ColumnDefinition Width ("Auto", "*", "2*", pixels),
//               Grid.RowDefinitions / RowDefinition Height, Margin
//   TextBlock   Text, TextAlignment, FontWeight, FontSize (pixels), FontFamily, Foreground,
//               Margin, Grid.Row, Grid.Column
// Colours are names ("Navy", "DodgerBlue") or #RRGGBB; thicknesses are one, two (horizontal,
// vertical) or four (left, top, right, bottom) numbers. Other elements lay their children out
// one under the other. A text that is not well-formed markup is shown as it stands.
class MarkupDocument
{
public:
    explicit MarkupDocument(const QString& markup);
    ~MarkupDocument();
    MarkupDocument(const MarkupDocument&) = delete;
    MarkupDocument& operator=(const MarkupDocument&) = delete;

    bool is_valid() const { return m_valid; }
    // The room the content asks for, in pixels, with `base` as the font of texts that name none.
    QSizeF size(const QFont& base) const;
    void paint(QPainter& painter, const QRectF& rect, const QFont& base) const;

    // What the operator reads: the texts in document order, and the frames' colours outermost
    // first.
    QStringList texts() const;
    QList<QColor> border_colours() const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
    bool m_valid = false;
};

} // namespace platform::ui
