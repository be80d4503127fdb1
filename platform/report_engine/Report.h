#pragma once

#include "platform/report_engine/Expression.h"

#include <QList>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace platform::db {
class Connection;
}

namespace platform::report_engine {

// Export formats the program asks for, by the numbers its callers use.
inline constexpr int FORMAT_DOC = 14;
inline constexpr int FORMAT_PDF = 31;
inline constexpr int FORMAT_RTF = 35;
inline constexpr int FORMAT_XLS = 36;
inline constexpr int DESTINATION_DISK_FILE = 1;
// An export that cannot replace its target file (the file is in use).
inline constexpr int ERROR_FILE_IN_USE = -2147206452;

// The largest report file read; larger ones are refused unread.
inline constexpr qint64 MAX_REPORT_FILE_BYTES = 4 * 1024 * 1024;
// The bounds of the lengths (millimetres), letter sizes (points) and group levels a report file
// may give: no paper reaches 10 m, and larger values would only make pages without end.
inline constexpr double MAX_LENGTH_MM = 10000;
inline constexpr double MIN_FONT_POINTS = 1;
inline constexpr double MAX_FONT_POINTS = 1000;
inline constexpr int MAX_GROUP_LEVEL = 1000;

inline constexpr int SORT_ASCENDING = 0;
inline constexpr int SORT_DESCENDING = 1;

struct ReportObject
{
    enum class Kind { Text, Field, Line, Box, Barcode, Subreport };
    Kind kind = Kind::Text;
    QRectF rect; // millimetres from the section's top left; a line runs from topLeft to bottomRight
    QString text; // Text
    QString expression; // Field, Barcode; Subreport: the value passed to link_parameter
    NodePtr parsed; // Field, Barcode, Subreport with a link
    double font_size = 9; // points
    bool bold = false;
    bool italic = false;
    int align = 0; // 0 left, 1 centre, 2 right
    bool wrap = false; // Text, Field: broken onto the lines of the frame instead of cut at its width
    // Text, Field: the frame takes as many lines as the text needs; Subreport: the height its
    // sections take. The section grows with it.
    bool grow = false;
    QString format;
    QString symbology = QStringLiteral("code128");
    double line_width = 0.3; // millimetres
    QString SubreportName; // Subreport
    QString link_parameter; // Subreport: its parameter that takes the value of expression

    bool is_subreport() const { return kind == Kind::Subreport; }
};

struct Section
{
    enum class Kind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };
    Kind kind = Kind::Detail;
    int level = 0; // groups: 1 is the outermost
    double height = 0;
    bool repeat = false; // group headers: printed again on each page their group runs onto
    QList<ReportObject> objects;
};

struct Table
{
    QString name;
    QStringList fields; // the columns the report reads
    QString join; // left join condition (fields of this table and earlier ones compared)
    QString location;
    platform::db::Connection* connection = nullptr;
};

struct FormulaField
{
    QString name;
    QString text;
};

struct ParameterField
{
    QString name;
    QString type;
    QVariantList current_values;
};

// A field the records are sorted by: a table's column, or a formula when table is empty.
struct SortField
{
    QString table;
    QString field;
    int direction = SORT_ASCENDING;
};

struct GroupDefinition
{
    QString expression;
    NodePtr parsed;
    // The groups of this level follow one another by these values, read on each group's first
    // row, term by term ascending; ties (and no terms) by the group's own value.
    QList<SortField> order;
    // A group that fits on a page starts a new one rather than break; one taller than a page
    // breaks between its rows with its header printed again on the next pages.
    bool keep = false;
};

struct SumDefinition
{
    QString name;
    int level = 0; // 0 the whole report, else the group level it totals
    QString expression;
    NodePtr parsed;
};

struct ExportOptions
{
    int format = FORMAT_PDF;
    int destination = DESTINATION_DISK_FILE;
    QString file_name;
};

// One report (or sub-report) as its file describes it, with what the program sets before it is
// filled: the connection of its tables, formulas, parameters, selections and sort fields. The file
// format is described in FORMAT.md beside this file.
class Report
{
public:
    // Reads a report file: a regular file of at most MAX_REPORT_FILE_BYTES (a link is followed
    // to what it names). Raises platform::Error naming the file, and its line for a fault in it.
    static std::shared_ptr<Report> open(const QString& path);
    // The same from a text (name stands for the file in messages).
    static std::shared_ptr<Report> parse(const QString& text, const QString& name);

    const QString& file_path() const { return m_file_path; }
    const QString& title() const { return m_title; }
    QSizeF page_size() const { return m_page_size; } // millimetres
    double margin() const { return m_margin; }
    // Height then width, in pixels of 96 to the inch; sizes of 0 or less are ignored.
    void set_user_page_size(int height, int width);

    QList<Table>& tables() { return m_tables; }
    const QList<Table>& tables() const { return m_tables; }
    // Every table reads from the connection given (which keeps its own log-on).
    void log_on(Table& table, platform::db::Connection& connection);

    QList<Section>& sections() { return m_sections; }
    const QList<Section>& sections() const { return m_sections; }
    // Raises when the report has no sub-report of that name.
    std::shared_ptr<Report> open_subreport(const QString& name) const;
    const QMap<QString, std::shared_ptr<Report>>& subreports() const { return m_subreports; }

    QList<FormulaField>& formula_fields() { return m_formulas; }
    const QList<FormulaField>& formula_fields() const { return m_formulas; }
    // Raises when no formula field has that name (case ignored) or the text is no formula.
    void set_formula(const QString& name, const QString& text);

    // nullptr when there is no parameter of that name (case ignored).
    ParameterField* parameter_field(const QString& name);
    QList<ParameterField>& parameter_fields() { return m_parameters; }
    const QList<ParameterField>& parameter_fields() const { return m_parameters; }

    // Setting a formula checks it; a bad construct raises with its position.
    const QString& record_selection() const { return m_record_selection; }
    void set_record_selection(const QString& text);
    const QString& group_selection() const { return m_group_selection; }
    void set_group_selection(const QString& text);
    const QString& sql_query() const { return m_sql_query; }
    void set_sql_query(const QString& text) { m_sql_query = text; }

    QList<SortField>& sort_fields() { return m_sort_fields; }
    const QList<SortField>& sort_fields() const { return m_sort_fields; }
    void delete_first_sort_field();

    const QList<GroupDefinition>& groups() const { return m_groups; }
    const QList<SumDefinition>& sums() const { return m_sums; }

    ExportOptions& export_options() { return m_export; }

    // Kept for the printing side, which is not this layer's (printer chosen, page set up).
    std::shared_ptr<void>& printer_state() { return m_printer_state; }

    // The report property that takes the values 0, 1 and 2 (the preview's print command reads
    // it): how the printed pages are collated.
    int print_collation = 0;

private:
    QString m_file_path;
    QString m_title;
    QSizeF m_page_size { 210, 297 };
    double m_margin = 10;
    QList<Table> m_tables;
    QList<Section> m_sections;
    QMap<QString, std::shared_ptr<Report>> m_subreports; // by upper-cased name
    QList<FormulaField> m_formulas;
    QList<ParameterField> m_parameters;
    QString m_record_selection;
    QString m_group_selection;
    QString m_sql_query;
    QList<SortField> m_sort_fields;
    QList<GroupDefinition> m_groups;
    QList<SumDefinition> m_sums;
    ExportOptions m_export;
    std::shared_ptr<void> m_printer_state;

    friend class ReportFileParser;
};

} // namespace platform::report_engine
