#pragma once

#include "platform/report_engine/Layout.h"

#include <QWidget>
#include <memory>

class QLabel;
class QScrollArea;
class QToolButton;

namespace platform::report_engine {

// Shows a report's pages, one at a time, painted as the printer would paint them, with its own
// page navigation (first, previous, next, last; also Page Up, Page Down, Home and End); Up and
// Down scroll within the page.
class ReportViewer : public QWidget
{
    Q_OBJECT
public:
    explicit ReportViewer(QWidget* parent = nullptr);

    void set_report(std::shared_ptr<Report> report);
    const std::shared_ptr<Report>& report() const { return m_report; }

    // Fills and lays the report out again and shows its first page. Raises platform::Error.
    void view_report();
    // True while the pages are being made (our viewer makes them at once).
    bool is_busy() const { return m_busy; }
    // 1 fits the page width to the view, less kPageMargin pixels and the vertical scroll bar's
    // room; other values are percentages.
    void set_zoom(int zoom);
    static constexpr int kPageMargin = 20;

    int page_count() const { return int(m_pages.pages.size()); }
    int current_page() const { return m_page; }
    void show_page(int index);
    // The texts of the page shown (what the operator reads), for checks.
    QStringList page_texts() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void repaint_page();
    int fit_width() const;

    std::shared_ptr<Report> m_report;
    LaidOutReport m_pages;
    QScrollArea* m_area = nullptr;
    QLabel* m_canvas = nullptr;
    QLabel* m_page_label = nullptr;
    QList<QToolButton*> m_buttons;
    int m_page = 0;
    int m_zoom = 1;
    bool m_busy = false;
};

} // namespace platform::report_engine
