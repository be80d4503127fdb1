#include "platform/report_engine/Layout.h"

#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/db/Connection.h"
#include "platform/report_engine/TextLines.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>

namespace platform::report_engine {

namespace {

const QString SOURCE = QStringLiteral("report_engine.run_report");

std::atomic<qlonglong> g_page_limit { DEFAULT_PAGE_LIMIT };

[[noreturn]] void fail(const QString& text)
{
    throw platform::Error(-1, SOURCE, text);
}

QString key_of(const QString& table, const QString& field)
{
    return (table + u'.' + field).toUpper();
}

bool is_plain_value(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int
        || v.typeId() == QMetaType::LongLong;
}

void split_and(const NodePtr& node, QList<NodePtr>& out)
{
    if (node->kind == Node::Kind::Binary && node->op == u"and") {
        split_and(node->left, out);
        split_and(node->right, out);
    } else {
        out << node;
    }
}

// The rows of one report with what its formulas need to read them.
class Filler
{
public:
    explicit Filler(const Report& report)
        : m_report(report)
    {
        for (const FormulaField& f : report.formula_fields())
            m_formulas.insert(f.name.toUpper(), parse_expression(f.text));
        for (const ParameterField& p : report.parameter_fields())
            m_parameters.insert(p.name.toUpper(), p.current_values.isEmpty() ? QVariant() : p.current_values.last());
        m_context.field = [this](const QString& t, const QString& f) { return field(t, f); };
        m_context.formula = [this](const QString& name) { return formula(name); };
        m_context.parameter = [this](const QString& name) {
            const QString key = name.toUpper();
            if (!m_parameters.contains(key))
                fail(QStringLiteral("Parâmetro não encontrado no relatório: %1").arg(name));
            return m_parameters.value(key);
        };
        m_context.sum = [this](const QString& name) { return sum(name); };
    }

    void fill()
    {
        const NodePtr selection = parse_expression(m_report.record_selection());
        QList<NodePtr> conjuncts;
        if (selection->kind != Node::Kind::Literal || selection->value.isValid())
            split_and(selection, conjuncts);

        fetch(conjuncts);

        m_current = 0;
        QList<QVariantList> kept;
        for (m_current = 0; m_current < m_rows.size(); ++m_current) {
            bool ok = true;
            for (const NodePtr& c : std::as_const(m_residual)) {
                if (!is_true(evaluate(*c, m_context))) {
                    ok = false;
                    break;
                }
            }
            if (ok)
                kept << m_rows[m_current];
        }
        m_rows = kept;
        sort_rows();
        compute_groups();
        if (!m_report.group_selection().trimmed().isEmpty() && !m_report.groups().isEmpty())
            apply_group_selection();
    }

    int row_count() const { return int(m_rows.size()); }
    void set_page(std::function<QVariant(const QString&)> page) { m_context.page = std::move(page); }
    void set_current(int row) { m_current = row; }
    const EvalContext& context() const { return m_context; }
    // Whether a group of the level starts or ends at the row.
    bool group_starts(int level, int row) const
    {
        return row == 0 || m_group_id[row][level - 1] != m_group_id[row - 1][level - 1];
    }
    bool group_ends(int level, int row) const
    {
        return row == m_rows.size() - 1 || m_group_id[row][level - 1] != m_group_id[row + 1][level - 1];
    }

private:
    QVariant field(const QString& table, const QString& name) const
    {
        const int column = m_columns.value(key_of(table, name), -1);
        if (column < 0)
            fail(QStringLiteral("Campo não encontrado no relatório: {%1.%2}").arg(table, name));
        if (m_current < 0 || m_current >= m_rows.size())
            return {};
        return m_rows[m_current][column];
    }

    QVariant formula(const QString& name)
    {
        const QString key = name.toUpper();
        const auto it = m_formulas.constFind(key);
        if (it == m_formulas.constEnd())
            fail(QStringLiteral("Fórmula não encontrada no relatório: %1").arg(name));
        if (++m_depth > 32) {
            m_depth = 0;
            fail(QStringLiteral("A fórmula %1 refere-se a si mesma.").arg(name));
        }
        const QVariant v = evaluate(**it, m_context);
        --m_depth;
        return v;
    }

    QVariant sum(const QString& name) const
    {
        for (int i = 0; i < m_report.sums().size(); ++i) {
            if (m_report.sums()[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                if (m_sums.isEmpty())
                    fail(QStringLiteral("A soma %1 não pode ser usada na seleção de registros.").arg(name));
                if (m_current < 0 || m_current >= m_rows.size())
                    return 0.0;
                return m_sums[i][m_current];
            }
        }
        fail(QStringLiteral("Soma não encontrada no relatório: %1").arg(name));
    }

    void need_fields(const Node& node, QList<QPair<QString, QString>>& fields) const
    {
        visit_fields(node, [&](const QString& t, const QString& f) {
            for (const auto& p : std::as_const(fields))
                if (p.first.compare(t, Qt::CaseInsensitive) == 0 && p.second.compare(f, Qt::CaseInsensitive) == 0)
                    return;
            fields << qMakePair(t, f);
        });
    }

    // Every field any formula of the report reads, table by table.
    QList<QPair<QString, QString>> wanted_fields() const
    {
        QList<QPair<QString, QString>> fields;
        for (const Table& t : m_report.tables())
            for (const QString& f : t.fields)
                need_fields(*parse_expression(u'{' + t.name + u'.' + f + u'}'), fields);
        need_fields(*parse_expression(m_report.record_selection()), fields);
        need_fields(*parse_expression(m_report.group_selection()), fields);
        for (const NodePtr& f : m_formulas)
            need_fields(*f, fields);
        for (const SortField& s : m_report.sort_fields())
            if (!s.table.isEmpty())
                fields << qMakePair(s.table, s.field);
        for (const GroupDefinition& g : m_report.groups())
            need_fields(*g.parsed, fields);
        for (const SumDefinition& s : m_report.sums())
            need_fields(*s.parsed, fields);
        for (const Section& s : m_report.sections())
            for (const ReportObject& o : s.objects)
                if (o.parsed)
                    need_fields(*o.parsed, fields);
        return fields;
    }

    const Table& table_named(const QString& name) const
    {
        for (const Table& t : m_report.tables())
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return t;
        fail(QStringLiteral("Tabela não encontrada no relatório: %1").arg(name));
    }

    // A comparison of a field with a value goes to the WHERE clause, the value bound.
    bool to_where(const Node& node, QStringList& where, QVariantList& params) const
    {
        static const QStringList ops { QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                       QStringLiteral("<="), QStringLiteral(">"),  QStringLiteral(">=") };
        if (node.kind != Node::Kind::Binary || !ops.contains(node.op))
            return false;
        const Node* field = nullptr;
        const Node* other = nullptr;
        QString op = node.op;
        if (node.left->kind == Node::Kind::Field) {
            field = node.left.get();
            other = node.right.get();
        } else if (node.right->kind == Node::Kind::Field) {
            field = node.right.get();
            other = node.left.get();
            static const QHash<QString, QString> mirrored { { QStringLiteral("<"), QStringLiteral(">") },
                                                            { QStringLiteral(">"), QStringLiteral("<") },
                                                            { QStringLiteral("<="), QStringLiteral(">=") },
                                                            { QStringLiteral(">="), QStringLiteral("<=") } };
            op = mirrored.value(op, op);
        } else {
            return false;
        }
        QVariant value;
        if (other->kind == Node::Kind::Literal)
            value = other->value;
        else if (other->kind == Node::Kind::Parameter && m_parameters.contains(other->name.toUpper()))
            value = m_parameters.value(other->name.toUpper());
        else
            return false;
        // Dates are compared by the day here, as the database would not: they stay in the row filter.
        if (!is_plain_value(value))
            return false;
        const Table& t = table_named(field->table);
        where << QStringLiteral("%1.%2 %3 ?").arg(t.name, field->name, op);
        params << value;
        return true;
    }

    void fetch(const QList<NodePtr>& conjuncts)
    {
        if (m_report.tables().isEmpty()) {
            m_residual = conjuncts;
            m_rows = { QVariantList() };
            return;
        }
        platform::db::Connection* connection = nullptr;
        for (const Table& t : m_report.tables()) {
            if (!t.connection)
                fail(QStringLiteral("A tabela %1 do relatório não foi conectada ao banco de dados.").arg(t.name));
            connection = connection ? connection : t.connection;
        }
        const auto fields = wanted_fields();
        if (!m_report.sql_query().trimmed().isEmpty()) {
            m_residual = conjuncts;
            const platform::db::Recordset rs = connection->execute(m_report.sql_query());
            for (const auto& [t, f] : fields) {
                int column = rs.field_index(f);
                if (column < 0)
                    column = rs.field_index(t + u'.' + f);
                if (column >= 0)
                    m_columns.insert(key_of(t, f), column);
            }
            m_rows = rs.rows();
            return;
        }
        QStringList select;
        for (const auto& [t, f] : fields) {
            const Table& table = table_named(t);
            m_columns.insert(key_of(t, f), int(select.size()));
            select << table.name + u'.' + f;
        }
        QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
            + m_report.tables().first().name;
        for (int i = 1; i < m_report.tables().size(); ++i) {
            const Table& t = m_report.tables()[i];
            QList<NodePtr> pairs;
            split_and(parse_expression(t.join), pairs);
            QStringList on;
            for (const NodePtr& p : std::as_const(pairs))
                on << table_named(p->left->table).name + u'.' + p->left->name + QStringLiteral(" = ")
                        + table_named(p->right->table).name + u'.' + p->right->name;
            sql += QStringLiteral(" LEFT JOIN ") + t.name + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
        }
        QStringList where;
        QVariantList params;
        for (const NodePtr& c : conjuncts)
            if (!to_where(*c, where, params))
                m_residual << c;
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        m_rows = connection->execute(sql, nullptr, params).rows();
    }

    QVariantList sort_key(int row)
    {
        m_current = row;
        QVariantList key;
        for (const GroupDefinition& g : m_report.groups())
            key << evaluate(*g.parsed, m_context);
        for (const SortField& s : m_report.sort_fields())
            key << (s.table.isEmpty() ? formula(s.field) : field(s.table, s.field));
        return key;
    }

    void sort_rows()
    {
        const int groups = int(m_report.groups().size());
        if (groups == 0 && m_report.sort_fields().isEmpty())
            return;
        QList<QVariantList> keys;
        for (int i = 0; i < m_rows.size(); ++i)
            keys << sort_key(i);
        QList<int> order(m_rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (int k = 0; k < keys[a].size(); ++k) {
                int c = compare_values(keys[a][k], keys[b][k]);
                if (k >= groups && m_report.sort_fields()[k - groups].direction == SORT_DESCENDING)
                    c = -c;
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
        for (int l = 1; l <= groups; ++l)
            if (!m_report.groups()[l - 1].order.isEmpty())
                order_groups(l, keys, order);
        QList<QVariantList> sorted;
        for (int i : std::as_const(order))
            sorted << m_rows[i];
        m_rows = sorted;
    }

    // Puts the groups of the level in the order of their order values, read on each group's first
    // row, inside each group of the level above. The rows come sorted by the group values, so a
    // group's rows are together and move together: two groups whose order values tie stay apart,
    // in the order of their own values.
    void order_groups(int level, const QList<QVariantList>& keys, QList<int>& order)
    {
        const QList<SortField>& terms = m_report.groups()[level - 1].order;
        // The first level whose value differs between a row and the one before it (level + 1 when
        // none of the levels up to this one differs).
        const auto changes = [&](qsizetype i) {
            for (int l = 0; l < level; ++l)
                if (compare_values(keys[order[i - 1]][l], keys[order[i]][l]) != 0)
                    return l + 1;
            return level + 1;
        };
        struct Run
        {
            qsizetype begin, end;
            QVariantList values;
        };
        QList<int> arranged;
        arranged.reserve(order.size());
        QList<Run> runs;
        const auto flush = [&] {
            std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
                for (qsizetype k = 0; k < a.values.size(); ++k)
                    if (const int c = compare_values(a.values[k], b.values[k]); c != 0)
                        return c < 0;
                return false;
            });
            for (const Run& run : std::as_const(runs))
                for (qsizetype i = run.begin; i < run.end; ++i)
                    arranged << order[i];
            runs.clear();
        };
        for (qsizetype i = 0; i < order.size(); ++i) {
            const int changed = i == 0 ? 1 : changes(i);
            if (changed < level)
                flush();
            if (changed <= level) {
                m_current = order[i];
                QVariantList values;
                for (const SortField& t : terms)
                    values << (t.table.isEmpty() ? formula(t.field) : field(t.table, t.field));
                runs << Run { i, i + 1, values };
            } else {
                runs.last().end = i + 1;
            }
        }
        flush();
        order = arranged;
    }

    void compute_groups()
    {
        const int levels = int(m_report.groups().size());
        m_group_id = QList<QList<int>>(m_rows.size(), QList<int>(levels, 0));
        QVariantList previous;
        for (int r = 0; r < m_rows.size(); ++r) {
            m_current = r;
            QVariantList keys;
            for (const GroupDefinition& g : m_report.groups())
                keys << evaluate(*g.parsed, m_context);
            bool changed = r == 0;
            for (int l = 0; l < levels; ++l) {
                changed = changed || compare_values(keys[l], previous[l]) != 0;
                m_group_id[r][l] = r == 0 ? 0 : m_group_id[r - 1][l] + (changed ? 1 : 0);
            }
            previous = keys;
        }
        m_sums.clear();
        QList<QList<QVariant>> sums;
        for (const SumDefinition& s : m_report.sums()) {
            QList<QVariant> per_row(m_rows.size());
            int start = 0;
            for (int r = 0; r <= m_rows.size(); ++r) {
                const bool boundary = r == m_rows.size()
                    || (s.level > 0 && r > 0 && m_group_id[r][s.level - 1] != m_group_id[r - 1][s.level - 1]);
                if (!boundary)
                    continue;
                double total = 0;
                for (int i = start; i < r; ++i) {
                    m_current = i;
                    total += evaluate(*s.parsed, m_context).toDouble();
                }
                for (int i = start; i < r; ++i)
                    per_row[i] = total;
                start = r;
            }
            sums << per_row;
        }
        m_sums = sums;
    }

    void apply_group_selection()
    {
        const NodePtr selection = parse_expression(m_report.group_selection());
        const int level = int(m_report.groups().size());
        QList<QVariantList> kept;
        int start = 0;
        for (int r = 0; r < m_rows.size(); ++r) {
            if (!group_ends(level, r))
                continue;
            m_current = start;
            if (is_true(evaluate(*selection, m_context)))
                for (int i = start; i <= r; ++i)
                    kept << m_rows[i];
            start = r + 1;
        }
        m_rows = kept;
        compute_groups();
    }

    const Report& m_report;
    QHash<QString, NodePtr> m_formulas;
    QHash<QString, QVariant> m_parameters;
    QHash<QString, int> m_columns;
    QList<QVariantList> m_rows;
    QList<NodePtr> m_residual;
    QList<QList<int>> m_group_id;
    QList<QList<QVariant>> m_sums;
    EvalContext m_context;
    int m_current = -1;
    int m_depth = 0;
};

constexpr double EPS = 1e-6;

double top_of(const PageItem& item)
{
    return item.kind == PageItem::Kind::Line ? qMin(item.line.y1(), item.line.y2()) : item.rect.top();
}

double bottom_of(const PageItem& item)
{
    return item.kind == PageItem::Kind::Line ? qMax(item.line.y1(), item.line.y2()) : item.rect.bottom();
}

void move_down(PageItem& item, double dy)
{
    item.rect.translate(0, dy);
    item.line.translate(0, dy);
    item.lines_top += dy;
}

// Where an item may be cut between pages: a text broken into lines between its lines, a box
// or a sloping line anywhere (each page draws its part), anything else not at all.
enum class Cut { Whole, Lines, Stretch };

Cut cut_of(const PageItem& item)
{
    if (item.kind == PageItem::Kind::Text && item.wrap && item.line_height > 0)
        return Cut::Lines;
    if (item.kind == PageItem::Kind::Box || (item.kind == PageItem::Kind::Line && item.line.y1() != item.line.y2()))
        return Cut::Stretch;
    return Cut::Whole;
}

// The part of a line between two heights; false when it has none.
bool clip_line(QLineF& line, double from, double to)
{
    QPointF a = line.p1(), b = line.p2();
    if (a.y() > b.y())
        std::swap(a, b);
    if (b.y() < from - EPS || a.y() > to + EPS)
        return false;
    const auto at = [&](double y) {
        const double t = b.y() == a.y() ? 0 : (y - a.y()) / (b.y() - a.y());
        return QPointF(a.x() + t * (b.x() - a.x()), y);
    };
    line = QLineF(a.y() < from ? at(from) : a, b.y() > to ? at(to) : b);
    return true;
}

// What of an item lies above the limit (the page footer's top, or the paper's edge for the
// footer itself); false when nothing does. A text is cut at it, as at its frame.
bool clip_to(PageItem& item, double limit)
{
    switch (item.kind) {
    case PageItem::Kind::Text:
    case PageItem::Kind::Box:
        if (item.rect.top() >= limit - EPS && item.rect.height() > EPS)
            return false;
        if (item.rect.top() > limit + EPS)
            return false;
        if (item.rect.bottom() > limit)
            item.rect.setBottom(limit);
        return true;
    case PageItem::Kind::Line:
        return clip_line(item.line, -std::numeric_limits<double>::max(), limit);
    case PageItem::Kind::Barcode:
        return item.rect.bottom() <= limit + EPS;
    }
    return false;
}

// A section as it is printed for one row: its items in millimetres from the section's top (and
// from the page's left), and its height once its growing objects have grown.
struct Plan
{
    double height = 0;
    QList<PageItem> items;
};

// Whether the plan can be cut at the height: no whole item and no line of a text crosses it.
bool clean_cut(const Plan& plan, double at)
{
    for (const PageItem& item : plan.items) {
        switch (cut_of(item)) {
        case Cut::Whole:
            if (top_of(item) < at - EPS && bottom_of(item) > at + EPS)
                return false;
            break;
        case Cut::Lines: {
            const double k = std::floor((at - item.lines_top) / item.line_height);
            if (k >= 0 && k < item.lines.size()) {
                const double line_top = item.lines_top + k * item.line_height;
                if (line_top < at - EPS && line_top + item.line_height > at + EPS)
                    return false;
            }
            break;
        }
        case Cut::Stretch:
            break;
        }
    }
    return true;
}

// The lowest clean cut of the plan above target and below from; from when there is none.
double best_cut(const Plan& plan, double from, double target)
{
    QList<double> at { target };
    for (const PageItem& item : plan.items) {
        at << top_of(item) << bottom_of(item);
        if (cut_of(item) == Cut::Lines) {
            const double k = std::clamp(std::floor((target - item.lines_top) / item.line_height + 1e-9), 0.0,
                                        double(item.lines.size()));
            at << item.lines_top + k * item.line_height;
        }
    }
    std::sort(at.begin(), at.end(), std::greater<>());
    for (const double c : std::as_const(at))
        if (c <= target + EPS && c > from + EPS && clean_cut(plan, c))
            return c;
    return from;
}

// The height of the plan's first part from from that can stand on a page of its own and holds
// something whole (an object, a line of a text): what a page must hold for the plan to go on
// there.
double first_chunk(const Plan& plan, double from)
{
    QList<double> at { plan.height };
    double lowest = plan.height; // the foot of the first thing whole below from
    for (const PageItem& item : plan.items) {
        if (bottom_of(item) <= from + EPS)
            continue;
        at << top_of(item) << bottom_of(item);
        if (cut_of(item) == Cut::Lines) {
            const double k = std::clamp(std::floor((from - item.lines_top) / item.line_height + 1e-9) + 1, 1.0,
                                        double(item.lines.size()));
            const double line_bottom = item.lines_top + k * item.line_height;
            at << line_bottom;
            lowest = qMin(lowest, line_bottom);
        } else if (cut_of(item) == Cut::Whole) {
            lowest = qMin(lowest, bottom_of(item));
        }
    }
    std::sort(at.begin(), at.end());
    for (const double c : std::as_const(at))
        if (c > from + EPS && c >= lowest - EPS && clean_cut(plan, c))
            return c - from;
    return plan.height - from;
}

// What a page must hold for the plan to start on it: all of it when a page holds it all.
double need_of(const Plan& plan, double room)
{
    return plan.height <= room + EPS ? plan.height : first_chunk(plan, 0);
}

class LayoutBuilder
{
public:
    explicit LayoutBuilder(const Report& report)
        : m_report(report)
    {
        m_out.page_size = report.page_size();
    }

    LaidOutReport build()
    {
        Filler filler(m_report);
        filler.fill();
        filler.set_page([this](const QString& name) { return page_value(name); });
        lay_out(filler);
        // The page count is known once every page is laid out, so the layout is done again to
        // print it. A height may depend on the values shown (a growing text that shows the
        // count), so it is repeated until the count printed is the count of pages, a few times
        // at most; a count that does not settle is never printed as if it had.
        for (int pass = 0; m_count_asked; ++pass) {
            const qlonglong pages = m_out.pages.size();
            if (!m_page_count.isNull() && m_page_count.toLongLong() == pages)
                break;
            if (pass == 4)
                fail(QStringLiteral("Relatório %1: o total de páginas não se acerta: impresso como %2, a impressão "
                                    "ocupa %3 páginas. A altura de um texto depende do próprio total de páginas "
                                    "(page_count); mostre o total num campo que não cresça.")
                         .arg(file_name())
                         .arg(m_page_count.toLongLong())
                         .arg(pages));
            m_page_count = pages;
            m_out.pages.clear();
            lay_out(filler);
        }
        return m_out;
    }

    struct Inside
    {
        QList<PageItem> items;
        double height = 0; // what its sections took
    };

    // A sub-report's bands, one below the other inside the object's frame (below its top, with
    // no limit, when it grows); its page_number and page_count are those of the page it is
    // placed on.
    static Inside lay_out_inside(const Report& sub, const QRectF& frame, bool grow, LayoutBuilder* parent)
    {
        LayoutBuilder builder(sub);
        builder.m_parent = parent;
        Filler filler(sub);
        filler.fill();
        filler.set_page([&builder](const QString& name) { return builder.page_value(name); });
        builder.m_out.pages << Page();
        builder.m_top = frame.top();
        builder.m_y = frame.top();
        builder.m_left = frame.left();
        builder.m_bottom = grow ? std::numeric_limits<double>::max() : frame.bottom();
        builder.m_clip = true;
        const int rows = filler.row_count();
        const int levels = int(sub.groups().size());
        builder.bands(filler, Section::Kind::ReportHeader, 0, rows ? 0 : -1);
        for (int r = 0; r < rows; ++r) {
            for (int l = 1; l <= levels; ++l)
                if (filler.group_starts(l, r))
                    builder.bands(filler, Section::Kind::GroupHeader, l, r);
            builder.bands(filler, Section::Kind::Detail, 0, r);
            for (int l = levels; l >= 1; --l)
                if (filler.group_ends(l, r))
                    builder.bands(filler, Section::Kind::GroupFooter, l, r);
        }
        builder.bands(filler, Section::Kind::ReportFooter, 0, rows ? rows - 1 : -1);
        return { builder.m_out.pages.first().items, builder.m_y - frame.top() };
    }

private:
    QString file_name() const { return QFileInfo(m_report.file_path()).fileName(); }

    void lay_out(Filler& filler)
    {
        const double margin = m_report.margin();
        // The file's margins are checked when it is read; a page size set afterwards may still
        // leave nothing between them.
        const QSizeF paper = m_report.page_size();
        if (!(paper.width() - 2 * margin > 0 && paper.height() - 2 * margin > 0))
            fail(QStringLiteral("Relatório %1: a margem de %2 mm não deixa área de impressão na página de %3 x %4 mm.")
                     .arg(file_name())
                     .arg(margin)
                     .arg(paper.width())
                     .arg(paper.height()));
        m_top = margin;
        m_bottom = m_report.page_size().height() - margin - height_of(Section::Kind::PageFooter);
        m_left = margin;
        m_open_levels = 0;
        m_kept_until = QList<int>(m_report.groups().size(), -1);
        new_page(filler, -1);
        const int rows = filler.row_count();
        bands(filler, Section::Kind::ReportHeader, 0, rows ? 0 : -1);
        const int levels = int(m_report.groups().size());
        for (int r = 0; r < rows; ++r) {
            int first_level = levels + 1; // the outermost group starting at the row
            for (int l = 1; l <= levels; ++l) {
                if (filler.group_starts(l, r)) {
                    first_level = l;
                    keep_together(filler, l, r);
                    break;
                }
            }
            keep_with_row(filler, first_level, r);
            for (int l = 1; l <= levels; ++l) {
                if (filler.group_starts(l, r)) {
                    m_open_levels = l - 1;
                    bands(filler, Section::Kind::GroupHeader, l, r);
                }
            }
            m_open_levels = levels;
            bands(filler, Section::Kind::Detail, 0, r);
            for (int l = levels; l >= 1; --l) {
                if (filler.group_ends(l, r)) {
                    bands(filler, Section::Kind::GroupFooter, l, r);
                    m_open_levels = l - 1;
                }
            }
        }
        m_open_levels = 0;
        bands(filler, Section::Kind::ReportFooter, 0, rows ? rows - 1 : -1);
        page_footer(filler, rows ? rows - 1 : -1);
    }

    // A group marked keep, starting at the row with the headers of the groups from the level given
    // inwards, that does not fit in the space left but fits on a page of its own starts the next
    // page. The footers of the outer groups that end at its last row go with it when a page holds
    // them together; when a page holds the group only without them, the group is still kept whole
    // and they follow on the next page. One taller than a page stays where it is (its inner kept
    // groups may still fit).
    void keep_together(Filler& filler, int first_level, int row)
    {
        for (int l = first_level; l <= int(m_report.groups().size()); ++l) {
            if (!m_report.groups()[l - 1].keep)
                continue;
            const double room = fresh_room(filler, first_level - 1, row);
            const Kept kept = kept_height(filler, first_level, l, row, room);
            if (kept.height > room + EPS)
                continue;
            // Known also at the top of a page, where nothing moves: its last row must not be
            // taken away from it by the outer footers.
            m_kept_until[l - 1] = kept.last;
            if (m_y <= m_body_top + EPS)
                return;
            const double with_outer = kept.height + kept.outer;
            const double need = with_outer <= room + EPS ? with_outer : kept.height;
            if (m_y + need > m_bottom + EPS) {
                m_open_levels = first_level - 1;
                break_page(filler, row, need);
            }
            return;
        }
    }

    double height_for_row(Filler& filler, Section::Kind kind, int level, int row)
    {
        double h = 0;
        for (const Section& s : m_report.sections())
            if (s.kind == kind && s.level == level)
                h += plan_section(filler, s, row).height;
        return h;
    }

    // Where the body of a new page would start for the row: its room under the page header and
    // the repeated headers of the open levels.
    double fresh_room(Filler& filler, int open_levels, int row)
    {
        double h = height_for_row(filler, Section::Kind::PageHeader, 0, row);
        for (const Section& s : m_report.sections())
            if (s.kind == Section::Kind::GroupHeader && s.level >= 1 && s.level <= open_levels && repeats(s))
                h += plan_section(filler, s, row).height;
        return m_bottom - m_top - h;
    }

    struct Kept
    {
        double height = 0; // of the group, with the headers that start with it and its inner footers
        double outer = 0; // of the footers of the outer groups that end with it
        int last = -1; // its last row
    };

    // The height of the group of the level starting at the row, with the headers that start with
    // it from first_level inwards, its rows, the inner groups' headers and footers, and its footer;
    // and apart, the footers of the outer groups that end at its last row. It stops counting past
    // cap: a group taller than that is measured no further.
    Kept kept_height(Filler& filler, int first_level, int level, int row, double cap)
    {
        const int levels = int(m_report.groups().size());
        Kept kept;
        for (int r = row; r < filler.row_count(); ++r) {
            for (int l = r == row ? first_level : level + 1; l <= levels; ++l)
                if (r == row || filler.group_starts(l, r))
                    kept.height += height_for_row(filler, Section::Kind::GroupHeader, l, r);
            kept.height += height_for_row(filler, Section::Kind::Detail, 0, r);
            for (int l = levels; l >= level; --l)
                if (filler.group_ends(l, r))
                    kept.height += height_for_row(filler, Section::Kind::GroupFooter, l, r);
            if (kept.height > cap + EPS)
                break;
            if (filler.group_ends(level, r)) {
                kept.last = r;
                for (int l = level - 1; l >= 1 && filler.group_ends(l, r); --l)
                    kept.outer += height_for_row(filler, Section::Kind::GroupFooter, l, r);
                break;
            }
        }
        return kept;
    }

    // A group header printed again on the pages its group runs onto: marked so, or of a kept group.
    bool repeats(const Section& s) const
    {
        return s.repeat || (s.level >= 1 && s.level <= m_report.groups().size() && m_report.groups()[s.level - 1].keep);
    }

    // The headers of the groups starting at the row, from the level given inwards, go on the page
    // of the row's first part, and the footers of the groups ending at it go on the page of its
    // last: when they do not fit below together, they start the next page. A page that begins
    // with a footer would carry the repeated headings of its group over none of its rows. Footers
    // that a fresh page cannot hold with the row (under its repeated headings) stay apart from it,
    // and the headers then go with the row's first part alone. The last row of a kept group that a
    // page holds stays with its group: only the footers from the kept level inwards go with it, and
    // the outer ones, when they do not fit below, begin the next page.
    void keep_with_row(Filler& filler, int first_level, int row)
    {
        if (m_y <= m_body_top + EPS)
            return;
        const int levels = int(m_report.groups().size());
        double headers = 0;
        for (int l = first_level; l <= levels; ++l)
            headers += height_for_row(filler, Section::Kind::GroupHeader, l, row);
        int outermost = 1; // of the footers that go with the row
        while (outermost <= levels && m_kept_until[outermost - 1] != row)
            ++outermost;
        if (outermost > levels)
            outermost = 1;
        double footers = 0;
        for (int l = levels; l >= outermost; --l)
            if (filler.group_ends(l, row))
                footers += height_for_row(filler, Section::Kind::GroupFooter, l, row);
        double need = 0;
        if (footers > EPS) {
            const double whole = headers + height_for_row(filler, Section::Kind::Detail, 0, row) + footers;
            if (whole <= fresh_room(filler, first_level - 1, row) + EPS)
                need = whole;
        }
        if (need <= 0 && first_level <= levels) {
            need = headers;
            for (const Section& s : m_report.sections()) {
                if (s.kind == Section::Kind::Detail) {
                    need += need_of(plan_section(filler, s, row), m_bottom - m_body_top);
                    break;
                }
            }
        }
        if (m_y + need > m_bottom + EPS) {
            m_open_levels = first_level - 1;
            break_page(filler, row, need);
        }
    }

    QVariant page_value(const QString& name)
    {
        if (m_parent)
            return m_parent->page_value(name);
        if (name == u"page_count") {
            m_count_asked = true;
            return m_page_count;
        }
        return m_out.pages.isEmpty() ? QVariant() : QVariant(qlonglong(m_out.pages.size()));
    }

    double height_of(Section::Kind kind) const
    {
        double h = 0;
        for (const Section& s : m_report.sections())
            if (s.kind == kind)
                h += s.height;
        return h;
    }

    void new_page(Filler& filler, int row)
    {
        // Counted over every pass: a file or a text that would lay pages out without end (or
        // pass after pass near the limit) stops here rather than take the machine's memory.
        if (++m_pages_made > page_limit())
            fail(QStringLiteral("Relatório %1: a impressão passa do limite de %2 páginas e foi interrompida. "
                                "Verifique a seleção e as alturas das seções e dos textos do relatório.")
                     .arg(file_name())
                     .arg(page_limit()));
        m_out.pages << Page();
        m_y = m_top;
        m_in_page_header = true;
        m_limit = m_bottom;
        bands(filler, Section::Kind::PageHeader, 0, row);
        m_in_page_header = false;
        m_body_top = m_y;
    }

    void page_footer(Filler& filler, int row)
    {
        m_y = m_bottom;
        m_in_page_header = true;
        m_limit = m_report.page_size().height();
        bands(filler, Section::Kind::PageFooter, 0, row);
        m_in_page_header = false;
    }

    // Ends the page and starts the next under its headers; need is what must still fit below
    // them.
    void break_page(Filler& filler, int row, double need)
    {
        page_footer(filler, row);
        new_page(filler, row);
        repeat_group_headers(filler, row, need);
        m_body_top = m_y;
    }

    void bands(Filler& filler, Section::Kind kind, int level, int row)
    {
        for (const Section& s : m_report.sections())
            if (s.kind == kind && s.level == level && !place_band(filler, s, row))
                return;
    }

    // Places the section for the row. One that does not fit in the space left starts the next
    // page; one taller than a page fills the space left and goes on over the next pages, cut
    // between the lines of its texts, under each page's headers. Nothing goes below the page
    // footer's top. Page headers and footers and repeated group headers never start a page;
    // what of them passes the limit is cut. False when a sub-report's frame is full.
    bool place_band(Filler& filler, const Section& s, int row)
    {
        Plan plan = plan_section(filler, s, row);
        if (m_clip) {
            if (m_y + plan.height > m_bottom + EPS)
                return false;
            emit_part(plan, 0, plan.height, true, m_bottom);
            m_y += plan.height;
            return true;
        }
        if (m_in_page_header) {
            emit_part(plan, 0, plan.height, true, m_limit);
            m_y += plan.height;
            return true;
        }
        if (m_y + plan.height > m_bottom + EPS && m_y > m_body_top + EPS
            && plan.height <= m_bottom - m_body_top + EPS) {
            break_page(filler, row, plan.height);
            plan = plan_section(filler, s, row); // its page_number is the new page's
        }
        double from = 0;
        for (;;) {
            const double room = m_bottom - m_y;
            if (plan.height - from <= room + EPS) {
                emit_part(plan, from, plan.height, true, m_bottom);
                m_y += plan.height - from;
                return true;
            }
            double to = best_cut(plan, from, from + room);
            if (to <= from + EPS) {
                if (m_y > m_body_top + EPS) {
                    break_page(filler, row, first_chunk(plan, from));
                    continue;
                }
                // Under the page's own header nothing more fits: the rest cannot be printed.
                if (room <= EPS)
                    return true;
                to = from + room;
            }
            emit_part(plan, from, to, false, m_bottom);
            from = to;
            break_page(filler, row, first_chunk(plan, from));
        }
    }

    // The headers marked to repeat of the groups still open at the row, outermost first, under
    // the page header of a new page. Like the page header they never start a page themselves; a
    // header that would leave no room for need below it is left out, with those inside it.
    void repeat_group_headers(Filler& filler, int row, double need)
    {
        m_in_page_header = true;
        m_limit = m_bottom;
        for (int l = 1; l <= m_open_levels; ++l) {
            for (const Section& s : m_report.sections()) {
                if (s.kind != Section::Kind::GroupHeader || s.level != l || !repeats(s))
                    continue;
                const Plan plan = plan_section(filler, s, row);
                if (m_y + plan.height + need > m_bottom + EPS) {
                    m_in_page_header = false;
                    return;
                }
                emit_part(plan, 0, plan.height, true, m_bottom);
                m_y += plan.height;
            }
        }
        m_in_page_header = false;
    }

    // Puts the part of the plan between two of its heights at the current height of the page.
    void emit_part(const Plan& plan, double from, double to, bool last, double limit)
    {
        Page& page = m_out.pages.last();
        const bool first = from <= EPS;
        const double dy = m_y - from;
        for (const PageItem& source : plan.items) {
            const double top = top_of(source);
            const double bottom = bottom_of(source);
            PageItem item = source;
            switch (cut_of(source)) {
            case Cut::Whole:
                if ((!first && top < from - EPS) || (!last && top >= to - EPS))
                    continue;
                break;
            case Cut::Lines: {
                const auto n = source.lines.size();
                const auto index = [&](double y) {
                    return qsizetype(
                        std::clamp(std::ceil((y - source.lines_top) / source.line_height - 1e-9), 0.0, double(n)));
                };
                const qsizetype a = first ? 0 : index(from);
                const qsizetype b = last ? n : index(to);
                if (a >= b)
                    continue;
                item.lines = source.lines.mid(a, b - a);
                item.lines_top = source.lines_top + double(a) * source.line_height;
                if (a > 0 || b < n)
                    item.text = item.lines.join(u'\n');
                const double frame_top = first ? top : qMax(top, from);
                const double frame_bottom = last ? bottom : qMin(bottom, to);
                item.rect = QRectF(source.rect.left(), frame_top, source.rect.width(), frame_bottom - frame_top);
                break;
            }
            case Cut::Stretch: {
                if ((!first && bottom <= from + EPS) || (!last && top >= to - EPS))
                    continue;
                const double a = first ? top : qMax(top, from);
                const double b = last ? bottom : qMin(bottom, to);
                if (item.kind == PageItem::Kind::Box)
                    item.rect = QRectF(source.rect.left(), a, source.rect.width(), b - a);
                else if (!clip_line(item.line, a, b))
                    continue;
                break;
            }
            }
            move_down(item, dy);
            if (clip_to(item, limit))
                page.items << item;
        }
    }

    // The section's objects for the row, each grown as its text or sub-report needs. The objects
    // below a growing one move down by the largest growth above them, and every point of a box
    // or a line moves by the growth above it, so one that spans a growing object stretches.
    Plan plan_section(Filler& filler, const Section& s, int row)
    {
        filler.set_current(row);
        struct Grown
        {
            const ReportObject* object;
            QList<PageItem> items; // its item, or a sub-report's
            double growth = 0;
            double shift = 0;
        };
        QList<Grown> objects;
        for (const ReportObject& o : s.objects) {
            Grown g { &o, {}, 0, 0 };
            make_items(filler, o, g.items, g.growth);
            objects << g;
        }
        QList<qsizetype> growing; // by their tops
        for (qsizetype i = 0; i < objects.size(); ++i)
            if (objects[i].growth > EPS)
                growing << i;
        std::stable_sort(growing.begin(), growing.end(), [&](qsizetype a, qsizetype b) {
            return objects[a].object->rect.top() < objects[b].object->rect.top();
        });
        // How far a height of the section moves down: the largest growth of the objects above it.
        const auto moved = [&](double y) {
            double d = 0;
            for (const qsizetype i : std::as_const(growing))
                if (objects[i].object->rect.bottom() <= y + EPS)
                    d = qMax(d, objects[i].shift + objects[i].growth);
            return d;
        };
        for (const qsizetype i : std::as_const(growing))
            objects[i].shift = moved(objects[i].object->rect.top());

        Plan plan;
        plan.height = s.height + moved(s.height);
        for (const Grown& g : std::as_const(objects)) {
            const QRectF& r = g.object->rect;
            if (g.growth > EPS)
                plan.height = qMax(plan.height, r.bottom() + g.shift + g.growth);
            for (PageItem item : g.items) {
                if (g.object->kind == ReportObject::Kind::Line)
                    item.line = QLineF(item.line.x1(), item.line.y1() + moved(item.line.y1()), item.line.x2(),
                                       item.line.y2() + moved(item.line.y2()));
                else if (g.object->kind == ReportObject::Kind::Box)
                    item.rect = QRectF(item.rect.left(), r.top() + moved(r.top()), item.rect.width(),
                                       r.height() + moved(r.bottom()) - moved(r.top()));
                else
                    move_down(item, moved(r.top()));
                plan.items << item;
            }
        }
        return plan;
    }

    // The object's item (a sub-report's items) in millimetres from the section's top, and how
    // much taller than its frame it grows.
    void make_items(Filler& filler, const ReportObject& o, QList<PageItem>& items, double& growth)
    {
        const QRectF rect = o.rect.translated(m_left, 0);
        PageItem item;
        item.rect = rect;
        item.font_size = o.font_size;
        item.bold = o.bold;
        item.italic = o.italic;
        item.align = o.align;
        item.wrap = o.wrap;
        item.line_width = o.line_width;
        switch (o.kind) {
        case ReportObject::Kind::Text:
            item.text = o.text;
            break;
        case ReportObject::Kind::Field: {
            const QVariant v = evaluate(*o.parsed, filler.context());
            item.text = o.format.isEmpty() ? platform::text_form(v) : platform::format_value(v, o.format);
            break;
        }
        case ReportObject::Kind::Line:
            item.kind = PageItem::Kind::Line;
            item.line = QLineF(rect.topLeft(), rect.bottomRight());
            break;
        case ReportObject::Kind::Box:
            item.kind = PageItem::Kind::Box;
            break;
        case ReportObject::Kind::Barcode:
            item.kind = PageItem::Kind::Barcode;
            item.text = platform::text_form(evaluate(*o.parsed, filler.context()));
            item.symbology = o.symbology;
            if (item.text.isEmpty())
                return;
            item.barcode = barcode_of(o, item.text);
            break;
        case ReportObject::Kind::Subreport: {
            const std::shared_ptr<Report> sub = m_report.open_subreport(o.SubreportName);
            Inside inside;
            if (!o.parsed) {
                inside = lay_out_inside(*sub, rect, o.grow, this);
            } else {
                // The linked value goes to a copy, so the program's own values of the sub-report stay.
                Report linked = *sub;
                ParameterField* parameter = linked.parameter_field(o.link_parameter);
                if (!parameter)
                    fail(QStringLiteral("Parâmetro não encontrado no sub-relatório %1: %2")
                             .arg(o.SubreportName, o.link_parameter));
                parameter->current_values = { evaluate(*o.parsed, filler.context()) };
                inside = lay_out_inside(linked, rect, o.grow, this);
            }
            items << inside.items;
            if (o.grow)
                growth = qMax(0.0, inside.height - rect.height());
            return;
        }
        }
        if (item.kind == PageItem::Kind::Text && item.wrap) {
            item.line_height = line_height(o.font_size);
            item.lines = break_lines(item.text, rect.width(), o.font_size, o.bold);
            const double needed = double(item.lines.size()) * item.line_height;
            if (o.grow) {
                growth = qMax(0.0, needed - rect.height());
                item.rect.setHeight(rect.height() + growth);
            } else {
                // A frame that does not grow shows the lines it holds whole (at least the first).
                const auto held = qMax<qsizetype>(1, qsizetype(std::floor(rect.height() / item.line_height + 1e-6)));
                if (item.lines.size() > held)
                    item.lines = item.lines.mid(0, held);
            }
            // Lines that leave room in the frame stand in its middle, as a single line does.
            item.lines_top = item.rect.top() + (item.rect.height() - double(item.lines.size()) * item.line_height) / 2;
        }
        items << item;
    }

    std::shared_ptr<const BarcodeSymbol> barcode_of(const ReportObject& o, const QString& value) const
    {
        QString reason;
        auto symbol = encode_barcode(o.symbology, value, &reason);
        if (!symbol) {
            const auto shown
                = [](const QString& text) { return text.size() > 80 ? text.left(80) + QStringLiteral("...") : text; };
            fail(QStringLiteral("Relatório %1: o código de barras %2 (%3) não pode representar o valor \"%4\": %5")
                     .arg(QFileInfo(m_report.file_path()).fileName(), shown(o.expression), o.symbology, shown(value),
                          reason));
        }
        return std::make_shared<const BarcodeSymbol>(std::move(*symbol));
    }

    const Report& m_report;
    LaidOutReport m_out;
    double m_top = 0, m_bottom = 0, m_left = 0, m_y = 0;
    double m_body_top = 0; // below the page's headers: a section that starts here starts the page
    double m_limit = 0; // of page headers and footers: what of them passes it is cut
    bool m_in_page_header = false;
    bool m_clip = false;
    LayoutBuilder* m_parent = nullptr; // of a sub-report: the builder of the page it is placed on
    int m_open_levels = 0; // group levels whose header is printed and whose footer is not yet
    QList<int> m_kept_until; // by level: the last row of the kept group a page holds, or -1
    bool m_count_asked = false;
    QVariant m_page_count; // null until the first pass has counted the pages
    qlonglong m_pages_made = 0; // over all the passes
};

} // namespace

void set_page_limit(qlonglong pages)
{
    g_page_limit = pages;
}

qlonglong page_limit()
{
    return g_page_limit;
}

LaidOutReport run_report(const Report& report)
{
    // Whatever fails while the pages are made reaches the caller as the error the preview and
    // the export show; the pages made so far are given back before the message is made.
    try {
        return LayoutBuilder(report).build();
    } catch (const platform::Error&) {
        throw;
    } catch (const std::bad_alloc&) {
        fail(QStringLiteral("Relatório %1: não há memória para montar as páginas da impressão.")
                 .arg(QFileInfo(report.file_path()).fileName()));
    } catch (const std::exception& e) {
        fail(QStringLiteral("Relatório %1: a impressão não pôde ser montada: %2")
                 .arg(QFileInfo(report.file_path()).fileName(), QString::fromLocal8Bit(e.what())));
    }
}

} // namespace platform::report_engine
