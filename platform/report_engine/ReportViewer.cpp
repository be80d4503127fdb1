/*
 * A report preview: a toolbar of four navigation buttons around a page label, above a scroll area
 * whose centred label shows the current page as one pixmap. view_report runs the stored report
 * into laid-out pages. repaint_page paints the page at index m_page at the zoom in force.
 * show_page, the buttons and the keys only move m_page and call repaint_page. In fit-to-width zoom
 * (1), the event filter on the scroll area repaints on every resize, so the page follows the
 * view's width.
 */
#include "platform/report_engine/ReportViewer.h"

#include "platform/report_engine/Render.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace platform::report_engine {

// m_canvas is made without a parent; setWidget below hands it to the scroll area, which then owns
// it.
ReportViewer::ReportViewer(QWidget* parent)
    : QWidget(parent)
    , m_area(new QScrollArea(this))
    , m_canvas(new QLabel)
    , m_page_label(new QLabel(this))
{
    setObjectName(QStringLiteral("crxViewer"));
    setFocusPolicy(Qt::StrongFocus);
    m_canvas->setAlignment(Qt::AlignCenter);
    m_area->setWidget(m_canvas);
    // A resizable widget lets the label fill the viewport, so AlignCenter centres a page narrower
    // than the view.
    m_area->setWidgetResizable(true);
    m_area->setBackgroundRole(QPalette::Dark);
    // The viewer keeps the keys: Page Up and Page Down change pages wherever the operator is.
    m_area->setFocusPolicy(Qt::NoFocus);
    // The fit to the width follows the area's own size, which it has only once shown.
    m_area->installEventFilter(this);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    // Each button maps the current page to a target through go; show_page drops targets out of
    // range, so Previous on page 0 (target -1) does nothing.
    const auto add = [&](const QString& name, const QString& text, auto go) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(text);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, go] { show_page(go(m_page)); });
        bar->addWidget(button);
        m_buttons << button;
    };
    add(QStringLiteral("First"), QStringLiteral("|<"), [](int) { return 0; });
    add(QStringLiteral("Previous"), QStringLiteral("<"), [](int page) { return page - 1; });
    bar->addWidget(m_page_label);
    add(QStringLiteral("Next"), QStringLiteral(">"), [](int page) { return page + 1; });
    // page_count() is read at click time, so Last follows the pages of the latest view_report;
    // with no pages the target -1 is ignored.
    add(QStringLiteral("Last"), QStringLiteral(">|"), [this](int) { return page_count() - 1; });
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_area, 1);
}

// Only stores the report; nothing is run or painted until view_report.
void ReportViewer::set_report(std::shared_ptr<Report> report)
{
    m_report = std::move(report);
}

void ReportViewer::view_report()
{
    if (!m_report)
        return;
    // m_busy is cleared on the exception path too before rethrowing, so a failed run never leaves
    // the viewer reporting busy.
    m_busy = true;
    try {
        m_pages = run_report(*m_report);
    } catch (...) {
        m_busy = false;
        throw;
    }
    m_busy = false;
    // Back to the first page, since the new run may have fewer pages than the old index.
    m_page = 0;
    repaint_page();
}

void ReportViewer::set_zoom(int zoom)
{
    m_zoom = zoom;
    repaint_page();
}

void ReportViewer::show_page(int index)
{
    // With no pages page_count() is 0, so every index is rejected.
    if (index < 0 || index >= page_count())
        return;
    m_page = index;
    repaint_page();
}

QStringList ReportViewer::page_texts() const
{
    QStringList out;
    // m_page stays 0 when there are no pages, so this guard keeps the index inside the list.
    if (m_page < page_count())
        for (const PageItem& item : m_pages.pages[m_page].items)
            if (item.kind == PageItem::Kind::Text)
                out << item.text;
    return out;
}

void ReportViewer::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        show_page(m_page + 1);
        break;
    case Qt::Key_PageUp:
        show_page(m_page - 1);
        break;
    case Qt::Key_Home:
        show_page(0);
        break;
    case Qt::Key_End:
        show_page(page_count() - 1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        // Within the page, an eighth of the view at a time.
        QScrollBar* bar = m_area->verticalScrollBar();
        // For example, a 400-pixel viewport gives steps of 50 pixels, unless the bar's single step
        // is larger.
        const int step = std::max(bar->singleStep(), m_area->viewport()->height() / 8);
        bar->setValue(bar->value() + (event->key() == Qt::Key_Down ? step : -step));
        break;
    }
    default:
        // Unhandled keys go to QWidget so they can reach the parent.
        QWidget::keyPressEvent(event);
    }
}

bool ReportViewer::eventFilter(QObject* watched, QEvent* event)
{
    // Only the fit zoom depends on the area's size; a percentage zoom gives the same pixmap at any
    // size.
    if (watched == m_area && event->type() == QEvent::Resize && m_zoom == 1)
        repaint_page();
    return QWidget::eventFilter(watched, event);
}

int ReportViewer::fit_width() const
{
    // Whether the page's height asks for the scroll bar or not, the fit leaves it room: a
    // width taken with and without it in turn would never settle.
    const int bar = m_area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_area);
    // For example, an 800-pixel area with a 1-pixel frame and a 16-pixel bar gives 800 - 2 - 16 -
    // 20 = 762; tiny areas never go below 200.
    return std::max(200, m_area->width() - 2 * m_area->frameWidth() - bar - kPageMargin);
}

void ReportViewer::repaint_page()
{
    // The label counts from 1 and is emptied when there are no pages.
    m_page_label->setText(page_count() ? QStringLiteral("Página %1 de %2").arg(m_page + 1).arg(page_count())
                                       : QString());
    if (m_page >= page_count()) {
        m_canvas->clear();
        return;
    }
    // page_size is in millimetres: divided by 25.4 it is inches, times 96 pixels. A 210 mm page at
    // zoom 100 is about 793.7, so the pixmap is 793 pixels wide.
    const double width_px = m_zoom == 1 ? fit_width() : m_pages.page_size.width() / 25.4 * 96 * m_zoom / 100.0;
    // Pixels per millimetre, used for both the height and the painter's scale.
    const double dpm = width_px / m_pages.page_size.width();
    QPixmap pixmap(QSize(int(width_px), int(m_pages.page_size.height() * dpm)));
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fonts are sized in points: the pixmap's own resolution decides their pixels.
    const double scale = dpm / (pixmap.logicalDpiX() / 25.4);
    painter.scale(scale, scale);
    paint_page(painter, m_pages.pages[m_page], pixmap.logicalDpiX() / 25.4);
    // The painter is ended before the pixmap is handed to the label.
    painter.end();
    m_canvas->setPixmap(pixmap);
}

} // namespace platform::report_engine
