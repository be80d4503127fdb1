#pragma once

// The texts of a print as the engine laid them out, page by page, each with its frame: what the
// read-back words of a PDF are held against.
#include "platform/report_engine/Layout.h"
#include "tests/support/Ferramenta.h"

#include <QList>

namespace testsupport {

inline QList<QList<TextoImpresso>> textos_de(const platform::report_engine::LaidOutReport& impresso)
{
    QList<QList<TextoImpresso>> q;
    for (const platform::report_engine::Page& pagina : impresso.pages) {
        q << QList<TextoImpresso>();
        for (const platform::report_engine::PageItem& item : pagina.items)
            if (item.kind == platform::report_engine::PageItem::Kind::Text)
                q.last() << TextoImpresso { item.rect, item.text };
    }
    return q;
}

} // namespace testsupport
