// The framed list items of the terminal's lists: their markup and how it is drawn.
#include "platform/ui/Markup.h"
#include "platform/ui/MarkupList.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::ui::MarkupDocument;

class TestMarkupList : public QObject
{
    Q_OBJECT

private slots:
    void framesAlternateFromDodgerBlue();
    void valuesShowAsTyped_data();
    void valuesShowAsTyped();
    void sizeIsWhatTheContentTakes();
    void frameAndTextsAreDrawn();
    void listKeepsTheOrderItemsCameIn();
    void textThatIsNoMarkupShowsAsItStands();
};

void TestMarkupList::framesAlternateFromDodgerBlue()
{
    platform::ui::MarkupList list;
    // Positions run from 1, so the colours for 1 to 4 are expected as dodgerblue, orange,
    // dodgerblue, orange.
    for (int position = 1; position <= 4; ++position)
        list.add_item(platform::ui::list_item_markup(u"Justificativa:"_s,
                                                     platform::ui::alternating_border_colour(position),
                                                     u"Motivo %1"_s.arg(position), QString()));
    const QList<QColor> expected { QColor(u"dodgerblue"_s), QColor(u"orange"_s), QColor(u"dodgerblue"_s),
                                   QColor(u"orange"_s) };
    for (int i = 0; i < list.count(); ++i) {
        // Each item's text is the markup itself, parsed back to read its border colours; each item
        // has exactly one.
        const MarkupDocument item(list.item(i)->text());
        QVERIFY(item.is_valid());
        QCOMPARE(item.border_colours(), QList<QColor> { expected[i] });
    }
}

void TestMarkupList::valuesShowAsTyped_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("observation");
    QTest::addColumn<QString>("shown_title");
    QTest::addColumn<QString>("shown_observation");

    // A null observation still gives a fourth text, so the item keeps its observation line.
    QTest::newRow("empty observation keeps its line")
        << u"Falta de material"_s << QString() << u"Falta de material"_s << QString();
    QTest::newRow("apostrophe") << u"Troca d'água"_s << u"Máquina 'A'"_s << u"Troca d'água"_s << u"Máquina 'A'"_s;
    // Markup characters in the values must come back from texts() exactly as given, neither lost
    // nor left escaped.
    QTest::newRow("markup characters") << u"Peça <10mm> & \"fina\""_s << u"a < b & c > d"_s
                                       << u"Peça <10mm> & \"fina\""_s << u"a < b & c > d"_s;
    QTest::newRow("placeholder texts stay")
        << u"Código #OBS"_s << u"#JUST #COR"_s << u"Código #OBS"_s << u"#JUST #COR"_s;
    // Blanks around the title and the observation are trimmed.
    QTest::newRow("trimmed") << u"  Setup  "_s << u" ajuste "_s << u"Setup"_s << u"ajuste"_s;
}

void TestMarkupList::valuesShowAsTyped()
{
    QFETCH(QString, title);
    QFETCH(QString, observation);
    QFETCH(QString, shown_title);
    QFETCH(QString, shown_observation);
    const MarkupDocument item(platform::ui::list_item_markup(u"Opção:"_s, u"Orange"_s, title, observation));
    QVERIFY(item.is_valid());
    // The texts come in drawing order: label, the fixed "Observações:", title, observation.
    QCOMPARE(item.texts(), (QStringList { u"Opção:"_s, u"Observações:"_s, shown_title, shown_observation }));
}

void TestMarkupList::sizeIsWhatTheContentTakes()
{
    // Width: border 2, padding 3, the 32-pixel square, the grid's widest row, padding 3, border 2;
    // the vertical margins add nothing across.
    const MarkupDocument item(u"<Border BorderThickness='2' Padding='3' Margin='0, 2, 0, 2'>"
                              "<StackPanel Orientation='Horizontal'><Border Width='32' Height='40'/>"
                              "<Grid><TextBlock FontSize='14' Text='Setup'/><TextBlock Grid.Row='1' Text='x'/></Grid>"
                              "</StackPanel></Border>"_s);
    const QFont base(u"DejaVu Sans"_s, 10);
    // The TextBlock's FontSize of 14 is taken as a pixel size on the base font, not bold, to
    // measure "Setup" as it is drawn.
    QFont title = base;
    title.setPixelSize(14);
    title.setBold(false);
    // Nothing more and nothing less, or the title would be cut short when drawn in that room.
    QCOMPARE(item.size(base).width(), 2 + 3 + 32 + QFontMetricsF(title).horizontalAdvance(u"Setup"_s) + 3 + 2);
    // Height: margins 2+2, borders 2+2, padding 3+3 around the 40-pixel square, which is taller
    // than the two text rows.
    QCOMPARE(item.size(base).height(), 2 + 2 + 3 + 40 + 3 + 2 + 2);
}

void TestMarkupList::frameAndTextsAreDrawn()
{
    const MarkupDocument item(
        platform::ui::list_item_markup(u"Justificativa:"_s, u"DodgerBlue"_s, u"Setup"_s, u"Troca de ferramenta"_s));
    const QFont base(u"DejaVu Sans"_s, 10);
    const QSize size = item.size(base).toSize();
    // Two lines of 14-pixel type, a 32-pixel square, a 2-pixel frame with 3 of padding.
    QVERIFY2(size.height() >= 2 * 14 + 10 && size.height() < 80, qPrintable(QString::number(size.height())));

    // The image is 40 pixels wider than the item's size, so the item is painted into a rect wider
    // than its content needs.
    QImage image(size + QSize(40, 0), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        item.paint(painter, QRectF(QPointF(0, 0), QSizeF(image.size())), base);
    }
    // The frame: 2 pixels inside the 2-pixel top and bottom margins.
    const QColor blue(u"dodgerblue"_s);
    // x 0 is the left border, the margin having no left part; y 2 is the first row under the
    // 2-pixel top margin; height minus 3 is the last row above the bottom margin.
    QCOMPARE(image.pixelColor(0, image.height() / 2), blue);
    QCOMPARE(image.pixelColor(image.width() / 2, 2), blue);
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() - 3), blue);
    // The labels are navy, right of the 32-pixel square.
    int navy = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(u"navy"_s))
                ++navy;
    // More than 20 navy pixels shows the labels were drawn without depending on the exact glyphs
    // of the font.
    QVERIFY(navy > 20);
}

void TestMarkupList::listKeepsTheOrderItemsCameIn()
{
    platform::ui::MarkupList list;
    list.add_item(platform::ui::list_item_markup(u"Opção:"_s, u"Orange"_s, u"LOCALIZAÇÃO K"_s, QString()));
    list.add_item(platform::ui::list_item_markup(u"Opção:"_s, u"Orange"_s, u"LOCALIZAÇÃO J"_s, QString()));
    QCOMPARE(MarkupDocument(list.item(0)->text()).texts().at(2), u"LOCALIZAÇÃO K"_s);
    // With no current row the index is -1, and clear brings it back to -1.
    QCOMPARE(list.list_index(), -1);
    list.setCurrentRow(1);
    QCOMPARE(list.list_index(), 1);
    list.clear();
    QCOMPARE(list.list_index(), -1);
}

void TestMarkupList::textThatIsNoMarkupShowsAsItStands()
{
    // The TextBlock is never closed, so the markup does not parse and texts() gives the raw string
    // as its one text.
    const MarkupDocument item(u"<Border><TextBlock Text='a'></Border>"_s);
    QVERIFY(!item.is_valid());
    QCOMPARE(item.texts(), QStringList { u"<Border><TextBlock Text='a'></Border>"_s });
}

QTEST_MAIN(TestMarkupList)
#include "tst_markup_list.moc"
