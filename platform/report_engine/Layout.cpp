#include "platform/report_engine/Layout.h"

#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/db/Connection.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <numeric>

namespace platform::report_engine {

namespace {

const QString SOURCE = QStringLiteral("report_engine.run_report");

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
        QList<QVariantList> sorted;
        for (int i : std::as_const(order))
            sorted << m_rows[i];
        m_rows = sorted;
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
        // The page count is known once every page is laid out. Heights do not depend on the
        // values shown, so a second pass that prints the count has as many pages as the first.
        if (m_count_asked) {
            m_page_count = qlonglong(m_out.pages.size());
            m_out.pages.clear();
            lay_out(filler);
        }
        return m_out;
    }

    // A sub-report's bands, one below the other inside the object's frame; its page_number and
    // page_count are those of the page it is placed on.
    static QList<PageItem> lay_out_inside(const Report& sub, const QRectF& frame, LayoutBuilder* parent)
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
        builder.m_bottom = frame.bottom();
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
        return builder.m_out.pages.first().items;
    }

private:
    void lay_out(Filler& filler)
    {
        const double margin = m_report.margin();
        m_top = margin;
        m_bottom = m_report.page_size().height() - margin - height_of(Section::Kind::PageFooter);
        m_left = margin;
        m_open_levels = 0;
        new_page(filler, -1);
        const int rows = filler.row_count();
        bands(filler, Section::Kind::ReportHeader, 0, rows ? 0 : -1);
        const int levels = int(m_report.groups().size());
        for (int r = 0; r < rows; ++r) {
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
        m_out.pages << Page();
        m_y = m_top;
        m_in_page_header = true;
        bands(filler, Section::Kind::PageHeader, 0, row);
        m_in_page_header = false;
    }

    void page_footer(Filler& filler, int row)
    {
        m_y = m_bottom;
        m_in_page_header = true;
        bands(filler, Section::Kind::PageFooter, 0, row);
        m_in_page_header = false;
    }

    void bands(Filler& filler, Section::Kind kind, int level, int row)
    {
        for (const Section& s : m_report.sections()) {
            if (s.kind != kind || s.level != level)
                continue;
            if (!m_in_page_header && !m_clip && m_y + s.height > m_bottom + 1e-6 && m_y > m_top + 1e-6) {
                page_footer(filler, row);
                new_page(filler, row);
                repeat_group_headers(filler, row);
            }
            if (m_clip && m_y + s.height > m_bottom + 1e-6)
                return;
            filler.set_current(row);
            for (const ReportObject& o : s.objects)
                place(filler, o);
            m_y += s.height;
        }
    }

    // The headers marked to repeat of the groups still open at the row, outermost first, under
    // the page header of a new page. Like the page header they never start a page themselves.
    void repeat_group_headers(Filler& filler, int row)
    {
        m_in_page_header = true;
        for (int l = 1; l <= m_open_levels; ++l) {
            for (const Section& s : m_report.sections()) {
                if (s.kind != Section::Kind::GroupHeader || s.level != l || !s.repeat)
                    continue;
                filler.set_current(row);
                for (const ReportObject& o : s.objects)
                    place(filler, o);
                m_y += s.height;
            }
        }
        m_in_page_header = false;
    }

    void place(Filler& filler, const ReportObject& o)
    {
        Page& page = m_out.pages.last();
        const QRectF rect = o.rect.translated(m_left, m_y);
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
            if (!o.parsed) {
                page.items << lay_out_inside(*sub, rect, this);
                return;
            }
            // The linked value goes to a copy, so the program's own values of the sub-report stay.
            Report linked = *sub;
            ParameterField* parameter = linked.parameter_field(o.link_parameter);
            if (!parameter)
                fail(QStringLiteral("Parâmetro não encontrado no sub-relatório %1: %2")
                         .arg(o.SubreportName, o.link_parameter));
            parameter->current_values = { evaluate(*o.parsed, filler.context()) };
            page.items << lay_out_inside(linked, rect, this);
            return;
        }
        }
        page.items << item;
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
    bool m_in_page_header = false;
    bool m_clip = false;
    LayoutBuilder* m_parent = nullptr; // of a sub-report: the builder of the page it is placed on
    int m_open_levels = 0; // group levels whose header is printed and whose footer is not yet
    bool m_count_asked = false;
    QVariant m_page_count; // null until the first pass has counted the pages
};

} // namespace

LaidOutReport run_report(const Report& report)
{
    return LayoutBuilder(report).build();
}

} // namespace platform::report_engine
