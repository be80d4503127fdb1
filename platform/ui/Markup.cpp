/*
 * Parses a small XML layout into a tree of Node values, then measures and paints that tree with
 * QPainter. The constructor reads the whole text with read_element, which recurses through child
 * elements and turns the attributes it knows into fields; text that is not well-formed becomes a
 * single text node instead. size and paint walk the same tree: measure works bottom-up from
 * content sizes, while paint_node hands each child a rectangle cut from its parent's and measures
 * children again where it needs their wanted sizes. tracks sizes grid columns and rows for both
 * passes, and collect walks the tree to gather texts and frame colours.
 */
#include "platform/ui/Markup.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QXmlStreamReader>
#include <algorithm>
#include <vector>

namespace platform::ui {

// One parsed element, filled only from the attributes it carries: -1 marks width, height and font
// size as unset, and an invalid colour means none was given.
struct MarkupDocument::Node
{
    enum class Kind { Border, StackPanel, Grid, TextBlock, Other };
    struct Length
    {
        // For star tracks value is the share weight and for pixel tracks the size; length_of gives
        // auto tracks 0.
        enum Type { Auto, Star, Pixels } type = Auto;
        qreal value = 1;
    };

    Kind kind = Kind::Other;
    QMarginsF margin;
    QMarginsF padding;
    // Only the left part of BorderThickness is kept, and the frame is drawn equally on all four
    // sides.
    qreal thickness = 0;
    QColor brush;
    QColor background;
    qreal width = -1;
    qreal height = -1;
    bool horizontal = false;
    std::vector<Length> columns;
    std::vector<Length> rows;
    // Grid cell indexes, never negative; an index past the last track is placed in the last one.
    int row = 0;
    int column = 0;
    QString text;
    QColor foreground;
    qreal font_size = -1;
    bool bold = false;
    QString family;
    Qt::Alignment alignment = Qt::AlignLeft;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

using Node = MarkupDocument::Node;

// "2" gives 2 on every side; "6, 0" gives left and right 6, top and bottom 0; "0, 2, 0, 2" is
// left, top, right, bottom. Any other count gives zero margins, and a part that is not a number
// counts as 0.
QMarginsF thickness_of(const QString& text)
{
    const QStringList parts = text.split(u',', Qt::SkipEmptyParts);
    std::vector<qreal> v;
    for (const QString& part : parts)
        v.push_back(part.trimmed().toDouble());
    if (v.size() == 1)
        return { v[0], v[0], v[0], v[0] };
    if (v.size() == 2)
        return { v[0], v[1], v[0], v[1] };
    if (v.size() == 4)
        return { v[0], v[1], v[2], v[3] };
    return {};
}

// Accepts what QColor::fromString accepts, such as names and #RRGGBB; anything else yields an
// invalid colour, which painting treats as no colour.
QColor colour_of(const QString& text)
{
    return QColor::fromString(text.trimmed());
}

// "Auto" or empty gives Auto; "*" gives Star with weight 1 and "2*" Star with weight 2; anything
// else is pixels, with text that does not parse as 0.
Node::Length length_of(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.compare(u"Auto", Qt::CaseInsensitive) == 0)
        return { Node::Length::Auto, 0 };
    if (t.endsWith(u'*')) {
        const QString factor = t.chopped(1).trimmed();
        return { Node::Length::Star, factor.isEmpty() ? 1.0 : factor.toDouble() };
    }
    return { Node::Length::Pixels, t.toDouble() };
}

// Names match case-sensitively; unknown elements become Other and stack their children, vertically
// unless their Orientation says Horizontal.
Node::Kind kind_of(QStringView name)
{
    if (name == u"Border")
        return Node::Kind::Border;
    if (name == u"StackPanel")
        return Node::Kind::StackPanel;
    if (name == u"Grid")
        return Node::Kind::Grid;
    if (name == u"TextBlock")
        return Node::Kind::TextBlock;
    return Node::Kind::Other;
}

// One track per child element of a definitions block, whatever its name, read from `attribute`; a
// missing attribute gives Auto. skipCurrentElement moves past each definition, so the loop stops
// at the block's end tag.
void read_definitions(QXmlStreamReader& xml, std::vector<Node::Length>& into, const QString& attribute)
{
    while (xml.readNextStartElement()) {
        into.push_back(length_of(xml.attributes().value(attribute).toString()));
        xml.skipCurrentElement();
    }
}

// Reads the element the reader stands on, with its children.
std::unique_ptr<Node> read_element(QXmlStreamReader& xml)
{
    auto node = std::make_unique<Node>();
    node->kind = kind_of(xml.name());
    const QXmlStreamAttributes a = xml.attributes();
    for (const QXmlStreamAttribute& attribute : a) {
        const QStringView name = attribute.qualifiedName();
        const QString value = attribute.value().toString();
        // Attributes are matched by qualified name, so "Grid.Row" matches as written; unknown
        // attributes are ignored and negative row or column numbers are raised to 0.
        if (name == u"Margin")
            node->margin = thickness_of(value);
        else if (name == u"Padding")
            node->padding = thickness_of(value);
        else if (name == u"BorderThickness")
            node->thickness = thickness_of(value).left();
        else if (name == u"BorderBrush")
            node->brush = colour_of(value);
        else if (name == u"Background")
            node->background = colour_of(value);
        else if (name == u"Width")
            node->width = value.toDouble();
        else if (name == u"Height")
            node->height = value.toDouble();
        else if (name == u"Orientation")
            node->horizontal = value.compare(u"Horizontal", Qt::CaseInsensitive) == 0;
        else if (name == u"Grid.Row")
            node->row = std::max(0, value.toInt());
        else if (name == u"Grid.Column")
            node->column = std::max(0, value.toInt());
        else if (name == u"Text")
            node->text = value;
        else if (name == u"Foreground")
            node->foreground = colour_of(value);
        else if (name == u"FontSize")
            node->font_size = value.toDouble();
        else if (name == u"FontWeight")
            node->bold = value.compare(u"Bold", Qt::CaseInsensitive) == 0;
        else if (name == u"FontFamily")
            node->family = value;
        else if (name == u"TextAlignment")
            node->alignment = value.compare(u"Right", Qt::CaseInsensitive) == 0 ? Qt::AlignRight
                : value.compare(u"Center", Qt::CaseInsensitive) == 0            ? Qt::AlignHCenter
                                                                                : Qt::AlignLeft;
    }
    // Definition blocks fill the grid's track lists instead of becoming children; every other
    // child element is read recursively. readNextStartElement returns false at this element's end
    // tag, which leaves the reader where the parent's loop expects it.
    while (xml.readNextStartElement()) {
        const QStringView child = xml.name();
        if (child == u"Grid.ColumnDefinitions")
            read_definitions(xml, node->columns, QStringLiteral("Width"));
        else if (child == u"Grid.RowDefinitions")
            read_definitions(xml, node->rows, QStringLiteral("Height"));
        else
            node->children.push_back(read_element(xml));
    }
    return node;
}

// Starts from the caller's font and overrides only what the node names; boldness is always set, so
// a TextBlock without FontWeight is not bold even when `base` is.
QFont font_of(const Node& node, const QFont& base)
{
    QFont font = base;
    if (!node.family.isEmpty())
        font.setFamily(node.family);
    if (node.font_size > 0)
        font.setPixelSize(qRound(node.font_size));
    font.setBold(node.bold);
    return font;
}

qreal horizontal(const QMarginsF& m)
{
    return m.left() + m.right();
}

qreal vertical(const QMarginsF& m)
{
    return m.top() + m.bottom();
}

// Declared ahead because tracks and measure call each other.
QSizeF measure(const Node& node, const QFont& base);

// The track sizes of a grid: pixels and auto tracks take their size, star tracks share what is
// left of `room` (or, with no room to share, size to their content like auto ones).
std::vector<qreal> tracks(const Node& grid, bool columns, const QFont& base, qreal room)
{
    // Copied so that a grid without definitions can be given one star track without changing the
    // node.
    std::vector<Node::Length> definitions = columns ? grid.columns : grid.rows;
    if (definitions.empty())
        definitions.push_back({ Node::Length::Star, 1 });
    std::vector<qreal> sizes(definitions.size(), 0);
    // Each track's content size is the largest child placed in it; children whose index runs past
    // the last track count toward the last one.
    for (const auto& child : grid.children) {
        const std::size_t at
            = std::min<std::size_t>(std::size_t(columns ? child->column : child->row), definitions.size() - 1);
        const QSizeF wanted = measure(*child, base);
        sizes[at] = std::max(sizes[at], columns ? wanted.width() : wanted.height());
    }
    qreal fixed = 0;
    qreal stars = 0;
    // Pixel tracks take their declared size over their content; fixed sums pixel and auto tracks,
    // stars sums the star weights.
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        if (definitions[i].type == Node::Length::Pixels)
            sizes[i] = definitions[i].value;
        if (definitions[i].type == Node::Length::Star)
            stars += definitions[i].value;
        else
            fixed += sizes[i];
    }
    // Stars share the leftover only when it covers their combined content. With columns Auto and
    // *, an 80-pixel label and a 200-pixel title: room 300 leaves 220, so the star column gets
    // 220; room 250 leaves 170, so it keeps its 200.
    if (room >= 0 && stars > 0) {
        const qreal left = std::max<qreal>(0, room - fixed);
        qreal content = 0;
        for (std::size_t i = 0; i < definitions.size(); ++i)
            if (definitions[i].type == Node::Length::Star)
                content += sizes[i];
        if (left >= content)
            for (std::size_t i = 0; i < definitions.size(); ++i)
                if (definitions[i].type == Node::Length::Star)
                    sizes[i] = left * definitions[i].value / stars;
    }
    return sizes;
}

// The size includes the node's own margin. Width and Height replace the content size, and the
// margin is still added on top.
QSizeF measure(const Node& node, const QFont& base)
{
    QSizeF inner(0, 0);
    switch (node.kind) {
    case Node::Kind::TextBlock: {
        const QFontMetricsF metrics(font_of(node, base));
        inner = QSizeF(metrics.horizontalAdvance(node.text), metrics.height());
        break;
    }
    case Node::Kind::Grid: {
        // Room -1 makes star tracks size to their content, which gives the grid's natural size.
        const auto widths = tracks(node, true, base, -1);
        const auto heights = tracks(node, false, base, -1);
        for (qreal w : widths)
            inner.rwidth() += w;
        for (qreal h : heights)
            inner.rheight() += h;
        break;
    }
    // Children add up along the orientation, and the largest sets the cross size.
    case Node::Kind::StackPanel:
    case Node::Kind::Other:
        for (const auto& child : node.children) {
            const QSizeF s = measure(*child, base);
            if (node.horizontal) {
                inner.rwidth() += s.width();
                inner.rheight() = std::max(inner.height(), s.height());
            } else {
                inner.rwidth() = std::max(inner.width(), s.width());
                inner.rheight() += s.height();
            }
        }
        break;
    // The list item's outer Border, thickness 2 and padding 3, adds 10 to its content each way,
    // then its margin "0, 2, 0, 2" adds 4 more to the height.
    case Node::Kind::Border:
        for (const auto& child : node.children)
            inner = inner.expandedTo(measure(*child, base));
        inner += QSizeF(horizontal(node.padding) + 2 * node.thickness, vertical(node.padding) + 2 * node.thickness);
        break;
    }
    if (node.width >= 0)
        inner.setWidth(node.width);
    if (node.height >= 0)
        inner.setHeight(node.height);
    return inner + QSizeF(horizontal(node.margin), vertical(node.margin));
}

// `rect` is the space the parent gave. The margin comes off first; Width and Height only shrink
// what remains, anchored at its top-left corner.
void paint_node(const Node& node, QPainter& painter, const QRectF& rect, const QFont& base)
{
    QRectF inner = rect.marginsRemoved(node.margin);
    if (node.width >= 0)
        inner.setWidth(std::min(inner.width(), node.width));
    if (node.height >= 0)
        inner.setHeight(std::min(inner.height(), node.height));
    // An empty area ends the walk for this subtree, so children squeezed out by their parent draw
    // nothing.
    if (inner.width() <= 0 || inner.height() <= 0)
        return;

    switch (node.kind) {
    case Node::Kind::TextBlock: {
        const QFont font = font_of(node, base);
        painter.setFont(font);
        painter.setPen(node.foreground.isValid() ? node.foreground : QColor(Qt::black));
        // Text wider than the area is cut with an ellipsis, and it is centred vertically in the
        // height the parent gave.
        const QString shown = QFontMetricsF(font).elidedText(node.text, Qt::ElideRight, inner.width());
        painter.drawText(inner, int(node.alignment | Qt::AlignVCenter), shown);
        break;
    }
    case Node::Kind::Border: {
        if (node.background.isValid())
            painter.fillRect(inner, node.background);
        // Drawing needs a positive thickness and a valid colour. A pen is centred on its path, so
        // insetting by half the thickness keeps the whole stroke inside the area; miter joins keep
        // the corners square.
        if (node.thickness > 0 && node.brush.isValid()) {
            QPen pen(node.brush, node.thickness);
            pen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            const qreal half = node.thickness / 2;
            painter.drawRect(inner.adjusted(half, half, -half, -half));
        }
        // Children get what lies inside both the frame and the padding.
        const QRectF content = inner.adjusted(node.thickness, node.thickness, -node.thickness, -node.thickness)
                                   .marginsRemoved(node.padding);
        for (const auto& child : node.children)
            paint_node(*child, painter, content, base);
        break;
    }
    case Node::Kind::Grid: {
        // Tracks are computed again with the real room, so star columns can widen beyond their
        // content.
        const auto widths = tracks(node, true, base, inner.width());
        const auto heights = tracks(node, false, base, inner.height());
        for (const auto& child : node.children) {
            const std::size_t c = std::min<std::size_t>(std::size_t(child->column), widths.size() - 1);
            const std::size_t r = std::min<std::size_t>(std::size_t(child->row), heights.size() - 1);
            // A cell's origin is the sum of the tracks before it; children sharing a cell are
            // painted over one another.
            qreal x = inner.left();
            for (std::size_t i = 0; i < c; ++i)
                x += widths[i];
            qreal y = inner.top();
            for (std::size_t i = 0; i < r; ++i)
                y += heights[i];
            // The last column takes no more than the room there is, so long texts shorten.
            const qreal w = std::min(widths[c], inner.right() - x);
            paint_node(*child, painter, QRectF(x, y, w, heights[r]), base);
        }
        break;
    }
    case Node::Kind::StackPanel:
    case Node::Kind::Other: {
        // Each child gets its measured length along the stack, cut to what remains, and the
        // panel's full cross size.
        qreal at = node.horizontal ? inner.left() : inner.top();
        for (const auto& child : node.children) {
            const QSizeF wanted = measure(*child, base);
            if (node.horizontal) {
                const qreal w = std::min(wanted.width(), inner.right() - at);
                paint_node(*child, painter, QRectF(at, inner.top(), w, inner.height()), base);
                at += w;
            } else {
                const qreal h = std::min(wanted.height(), inner.bottom() - at);
                paint_node(*child, painter, QRectF(inner.left(), at, inner.width(), h), base);
                at += h;
            }
        }
        break;
    }
    }
}

// Depth-first, parent before children, so texts come in document order and frames outermost first.
// A null list means that kind is not wanted; frames without a positive thickness are skipped.
void collect(const Node& node, QStringList* texts, QList<QColor>* colours)
{
    if (node.kind == Node::Kind::TextBlock && texts)
        texts->append(node.text);
    if (node.kind == Node::Kind::Border && node.thickness > 0 && colours)
        colours->append(node.brush);
    for (const auto& child : node.children)
        collect(*child, texts, colours);
}

} // namespace

// The first start element is the root. The reader then runs to the end so that broken or extra
// content after the root also sets an error; only then does the parsed tree become the root.
MarkupDocument::MarkupDocument(const QString& markup)
{
    QXmlStreamReader xml(markup);
    if (xml.readNextStartElement()) {
        auto root = read_element(xml);
        while (!xml.atEnd())
            xml.readNext();
        if (!xml.hasError()) {
            m_root = std::move(root);
            m_valid = true;
        }
    }
    if (!m_valid) {
        // Shown as it stands rather than as nothing.
        m_root = std::make_unique<Node>();
        m_root->kind = Node::Kind::TextBlock;
        // simplified folds line breaks and runs of blanks into single spaces, so the raw text
        // reads as one line.
        m_root->text = markup.simplified();
    }
}

MarkupDocument::~MarkupDocument() = default;

QSizeF MarkupDocument::size(const QFont& base) const
{
    return measure(*m_root, base);
}

// save and restore leave the caller's painter state as it was; clipping keeps anything drawn past
// the edges inside `rect`, and without antialiasing whole-pixel frames are not blended into
// neighbouring pixels.
void MarkupDocument::paint(QPainter& painter, const QRectF& rect, const QFont& base) const
{
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    paint_node(*m_root, painter, rect, base);
    painter.restore();
}

// Texts of every TextBlock, including the fallback node of text that did not parse.
QStringList MarkupDocument::texts() const
{
    QStringList texts;
    collect(*m_root, &texts, nullptr);
    return texts;
}

QList<QColor> MarkupDocument::border_colours() const
{
    QList<QColor> colours;
    collect(*m_root, nullptr, &colours);
    return colours;
}

} // namespace platform::ui
