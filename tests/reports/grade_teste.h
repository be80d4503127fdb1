#pragma once

#include "platform/ui/ReportGrid.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

namespace grade_teste {

// One column per caption (item index = position), one record per row; every item holds its
// value, captions empty.
inline void fill(platform::ui::ReportGrid& grid, const QStringList& captions, const QList<QVariantList>& rows)
{
    for (int i = 0; i < captions.size(); ++i)
        grid.columns().add(i, captions.at(i), 50, true);
    for (const QVariantList& values : rows) {
        platform::ui::ReportRecord* record = grid.records().add();
        for (const QVariant& value : values)
            record->add_item(value);
    }
    grid.populate();
}

} // namespace grade_teste
