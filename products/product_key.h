#pragma once

#include <QString>

namespace platform::db {
class Connection;
}

namespace products {

// The key of the next product that this program creates: the prefix ("##" unless a caller
// has its own two characters) and 14 digits, one more than the largest key stored with that
// prefix. Read it just before its own insert, under the write lock of the transaction that
// inserts, so that two terminals never take the same key. A stored key of the prefix whose
// rest is not a number raises.
QString next_product_key(platform::db::Connection& connection, const QString& prefix = QStringLiteral("##"));

} // namespace products
