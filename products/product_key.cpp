#include "products/product_key.h"

#include "core/mod_Coletor_Conversoes.h"
#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/text_collation.h"

using namespace Qt::Literals::StringLiterals;

namespace products {

QString next_product_key(platform::db::Connection& connection, const QString& prefix)
{
    // Every key that begins with the prefix lies in [prefix, bound) of the keys' comparison: a
    // range of the primary key, read from its top, never a scan of the table. Inside the
    // writer's transaction the server holds that range until the insert commits, so a second
    // terminal waits instead of drawing the same key.
    const auto bound = platform::db::prefix_upper_bound(prefix);
    auto rs = bound ? connection.execute(u"SELECT TOP 1 prod_pkey FROM Product WITH (UPDLOCK, HOLDLOCK) "
                                         u"WHERE prod_pkey >= ? AND prod_pkey < ? ORDER BY prod_pkey DESC"_s,
                                         nullptr, { prefix, *bound })
                    : connection.execute(u"SELECT TOP 1 prod_pkey FROM Product WITH (UPDLOCK, HOLDLOCK) "
                                         u"WHERE LEFT(prod_pkey, 2) = ? ORDER BY prod_pkey DESC"_s,
                                         nullptr, { prefix });
    qint64 last = 0;
    if (!rs.eof()) {
        const QString digits = rs.fields(0).toString().mid(prefix.size()).trimmed();
        bool ok = false;
        last = digits.toLongLong(&ok);
        if (!ok || last < 0)
            throw platform::Error(
                -1, u"Cls_Product.Novo_Codigo"_s,
                u"A chave de produto \"%1\" não é numérica: não é possível gerar a próxima chave."_s.arg(
                    rs.fields(0).toString()));
    }
    return prefix + mod_Coletor::Zeros_Esquerda(QString::number(last + 1), 14);
}

} // namespace products
