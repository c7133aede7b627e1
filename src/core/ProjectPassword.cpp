/*
 * Hashes and checks project passwords with PBKDF2-HMAC-SHA256 from OpenSSL. Hash draws a random
 * 16-byte salt and stores the iteration count, salt and digest in one '$'-separated text. Verify
 * parses that text, bounds its cost, derives again with the stored salt and count, and compares in
 * constant time. EqualPlain compares two plain texts by their digests.
 */
#include "core/ProjectPassword.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

const QString ProjectPassword::hashKey = QStringLiteral("PasswordHash");

namespace {

constexpr int saltSize = 16;
constexpr int hashSize = 32;
// Stored hashes come from project files: their cost is bounded before it drives work.
constexpr int maxIterations = 10000000;

// Returns an empty array when OpenSSL reports failure; each caller treats that as a failed hash or
// a mismatch.
QByteArray derive(const QString& password, const QByteArray& salt, int rounds)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(hashSize, '\0');
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), rounds, EVP_sha256(), hashSize,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        return {};
    return out;
}

} // namespace

QString ProjectPassword::Hash(const QString& password)
{
    QByteArray salt(saltSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), saltSize) != 1)
        return {};
    const QByteArray hash = derive(password, salt, iterations);
    if (hash.isEmpty())
        return {};
    // Gives "pbkdf2-sha256$rounds$salthex$hashhex", the four fields Verify splits on '$'.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

bool ProjectPassword::Verify(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int rounds = parts[1].toInt(&ok);
    // A count outside 1 to maxIterations rejects the text before any derivation runs.
    if (!ok || rounds < 1 || rounds > maxIterations)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    // An empty salt, or a digest that is not 32 bytes, is rejected.
    if (salt.isEmpty() || expected.size() != hashSize)
        return false;
    const QByteArray actual = derive(password, salt, rounds);
    return actual.size() == hashSize &&
           CRYPTO_memcmp(actual.constData(), expected.constData(), hashSize) == 0;
}

bool ProjectPassword::EqualPlain(const QString& a, const QString& b)
{
    // Compare digests of equal length, so the time does not tell the common prefix.
    const QByteArray ha = derive(a, QByteArrayLiteral("plain"), 1);
    const QByteArray hb = derive(b, QByteArrayLiteral("plain"), 1);
    return ha.size() == hashSize && hb.size() == hashSize &&
           CRYPTO_memcmp(ha.constData(), hb.constData(), hashSize) == 0;
}
