#include "platform/report_engine/ReportViewer.h"

#include "platform/report_engine/Render.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

namespace platform::report_engine {

ReportViewer::ReportViewer(QWidget* parent)
    : QScrollArea(parent)
    , m_canvas(new QLabel)
{
    setObjectName(QStringLiteral("crxViewer"));
    m_canvas->setAlignment(Qt::AlignCenter);
    setWidget(m_canvas);
    setWidgetResizable(true);
    setBackgroundRole(QPalette::Dark);
}

void ReportViewer::set_report(std::shared_ptr<Report> report)
{
    m_report = std::move(report);
}

void ReportViewer::view_report()
{
    if (!m_report)
        return;
    m_busy = true;
    try {
        m_pages = run_report(*m_report);
    } catch (...) {
        m_busy = false;
        throw;
    }
    m_busy = false;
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
    if (index < 0 || index >= page_count())
        return;
    m_page = index;
    repaint_page();
}

QStringList ReportViewer::page_texts() const
{
    QStringList out;
    if (m_page < page_count())
        for (const PageItem& item : m_pages.pages[m_page].items)
            if (item.kind == PageItem::Kind::Text)
                out << item.text;
    return out;
}

void ReportViewer::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (m_zoom == 1)
        repaint_page();
}

void ReportViewer::repaint_page()
{
    if (m_page >= page_count()) {
        m_canvas->clear();
        return;
    }
    const double width_px
        = m_zoom == 1 ? qMax(200, viewport()->width() - 20) : m_pages.page_size.width() / 25.4 * 96 * m_zoom / 100.0;
    const double dpm = width_px / m_pages.page_size.width();
    QPixmap pixmap(QSize(int(width_px), int(m_pages.page_size.height() * dpm)));
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fonts are sized in points: the pixmap's own resolution decides their pixels.
    const double scale = dpm / (pixmap.logicalDpiX() / 25.4);
    painter.scale(scale, scale);
    paint_page(painter, m_pages.pages[m_page], pixmap.logicalDpiX() / 25.4);
    painter.end();
    m_canvas->setPixmap(pixmap);
}

} // namespace platform::report_engine
