/*
 * Keeps a password as a salted PBKDF2-HMAC-SHA256 digest in one text form,
 * "scheme$iterations$salt$digest" with base64 salt and digest, and checks typed text against it.
 * make_stored_form trims the significant part, draws a random 16-byte salt and derives 32 bytes.
 * verify parses the four fields strictly, answers false to any malformed form, derives again with
 * the stored salt and count, and compares in constant time. Buffers that held the password or a
 * digest are wiped.
 */
#include "core/password.h"

#include "core/valores.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace core::password {

namespace {

// First field of every stored form; verify rejects a form whose first field differs.
const QString kScheme = QStringLiteral("pbkdf2_sha256");
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;
// A stored form asking for more than this is taken as damaged: checking it would freeze the
// terminal for minutes.
constexpr int kMaxIterations = 10'000'000;

// Wipes a buffer that held a password or a digest before its memory goes back.
void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    QByteArray utf8 = password.toUtf8();
    // Filled by PBKDF2; on failure it is wiped before the throw, as the UTF-8 copy always is.
    QByteArray out(kDigestBytes, Qt::Uninitialized);
    const int ok
        = PKCS5_PBKDF2_HMAC(utf8.constData(), static_cast<int>(utf8.size()),
                            reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                            iterations, EVP_sha256(), kDigestBytes, reinterpret_cast<unsigned char*>(out.data()));
    wipe(utf8);
    if (ok != 1) {
        wipe(out);
        throw platform::Error(-1, QStringLiteral("core::password"),
                              QStringLiteral("Não foi possível calcular o resumo da senha."));
    }
    return out;
}

// Any character outside base64 makes the whole field decode to empty, which verify then rejects.
QByteArray strict_base64(const QString& text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}

} // namespace

QString make_stored_form(const QString& password, int iterations)
{
    const QString significant = core::aparar(password.left(kSignificantLength));
    if (significant.isEmpty())
        throw platform::Error(-1, QStringLiteral("core::password"), QStringLiteral("A senha não pode ser vazia."));
    if (iterations < 1 || iterations > kMaxIterations)
        throw platform::Error(-1, QStringLiteral("core::password"),
                              QStringLiteral("Número de iterações inválido para a senha."));
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        throw platform::Error(-1, QStringLiteral("core::password"),
                              QStringLiteral("Não foi possível gerar o sal da senha."));
    QByteArray digest = derive(significant, salt, iterations);
    // With 100000 iterations the form reads "pbkdf2_sha256$100000$" then 24 base64 characters of
    // salt, "$", and 44 of digest.
    const QString stored = kScheme + u'$' + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64())
        + u'$' + QString::fromLatin1(digest.toBase64());
    wipe(digest);
    return stored;
}

bool verify(const QString& typed, const QString& stored_form)
{
    const QString candidate = core::aparar(typed);
    // Typed text longer than the significant length after trimming is refused here rather than
    // cut.
    if (candidate.isEmpty() || candidate.size() > kSignificantLength)
        return false;
    const QStringList parts = stored_form.split(u'$');
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool number = false;
    const int iterations = parts[1].toInt(&number);
    if (!number || iterations < 1 || iterations > kMaxIterations)
        return false;
    const QByteArray salt = strict_base64(parts[2]);
    QByteArray expected = strict_base64(parts[3]);
    // Checked before deriving, so a damaged form costs no PBKDF2 run, and CRYPTO_memcmp then reads
    // exactly kDigestBytes from both buffers.
    if (salt.isEmpty() || expected.size() != kDigestBytes)
        return false;
    QByteArray actual = derive(candidate, salt, iterations);
    const bool same = CRYPTO_memcmp(actual.constData(), expected.constData(), kDigestBytes) == 0;
    wipe(actual);
    wipe(expected);
    return same;
}

} // namespace core::password
