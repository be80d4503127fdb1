#include "products/product_key.h"

#include "core/mod_Coletor_Conversoes.h"
#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

using namespace Qt::Literals::StringLiterals;

namespace products {

QString next_product_key(platform::db::Connection& connection)
{
    // Every key that begins with "##" lies in ["##", "#$"): a range of the primary key, read
    // from its top, never a scan of the table. Inside the writer's transaction the server holds
    // that range until the insert commits, so a second terminal waits instead of drawing the
    // same key.
    auto rs = connection.execute(u"SELECT TOP 1 prod_pkey FROM Product WITH (UPDLOCK, HOLDLOCK) WHERE prod_pkey >= ? "
                                 u"AND prod_pkey < ? ORDER BY prod_pkey DESC"_s,
                                 nullptr, { u"##"_s, u"#$"_s });
    qint64 last = 0;
    if (!rs.eof()) {
        const QString digits = rs.fields(0).toString().mid(2).trimmed();
        bool ok = false;
        last = digits.toLongLong(&ok);
        if (!ok || last < 0)
            throw platform::Error(
                -1, u"Cls_Product.Novo_Codigo"_s,
                u"A chave de produto \"%1\" não é numérica: não é possível gerar a próxima chave."_s.arg(
                    rs.fields(0).toString()));
    }
    return u"##"_s + mod_Coletor::Zeros_Esquerda(QString::number(last + 1), 14);
}

} // namespace products
