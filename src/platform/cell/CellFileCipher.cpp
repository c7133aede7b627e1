/*
 * Wraps OpenSSL for protected bodies: random bytes for salts and nonces, PBKDF2-HMAC-SHA-256 key
 * derivation, and AES-256-GCM sealing and opening of a body together with extra authenticated
 * data. Callers derive a Key from a password and salt, then pass it with a kNonceSize nonce to
 * encrypt or decrypt. Each call builds and frees its own cipher context, so the calls share no
 * state.
 */
#include "platform/cell/CellFileCipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

namespace {

// Deleter that frees the context on every return, including the early exits of the && chains
// below.
struct ContextFree
{
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

const unsigned char* bytes(const QByteArray& a)
{
    return reinterpret_cast<const unsigned char*>(a.constData());
}

} // namespace

// Gives an empty array when OpenSSL's generator fails, so callers can test isEmpty.
QByteArray CellFileCipher::randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        return QByteArray();
    return out;
}

CellFileCipher::Key CellFileCipher::derive(const QString& password, const QByteArray& salt,
                                           int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    // One PBKDF2 run yields 32 + kCheckSize bytes: the first 32 become the AES key and the rest
    // the stored check, so both depend on the same password, salt and iterations.
    QByteArray out(32 + kCheckSize, Qt::Uninitialized);
    // An iteration count outside 1..kMaxIterations, as a damaged header could hold, is refused
    // before any work and gives the empty Key.
    if (iterations < 1 || iterations > kMaxIterations ||
        PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), bytes(salt), int(salt.size()),
                          iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        return {};
    return {out.left(32), out.mid(32)};
}

bool CellFileCipher::encrypt(const Key& key, const QByteArray& nonce, const QByteArray& aad,
                             const QByteArray& plain, QByteArray& cipher, QByteArray& tag)
{
    Context ctx(EVP_CIPHER_CTX_new());
    // OpenSSL takes lengths as int, so larger bodies are refused rather than cut short.
    if (!ctx || key.key.size() != 32 || nonce.size() != kNonceSize || plain.size() > INT_MAX)
        return false;
    int len = 0;
    cipher.resize(plain.size());
    tag.resize(kTagSize);
    auto out = reinterpret_cast<unsigned char*>(cipher.data());
    // GCM has no padding, so cipher is exactly as long as plain and Final adds no bytes. The IV
    // length is set before key and nonce, aad goes in with a null output before the text, and the
    // tag exists only after Final.
    return EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
           EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key.key), bytes(nonce)) == 1 &&
           EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) == 1 &&
           EVP_EncryptUpdate(ctx.get(), out, &len, bytes(plain), int(plain.size())) == 1 &&
           EVP_EncryptFinal_ex(ctx.get(), out + len, &len) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) == 1;
}

bool CellFileCipher::decrypt(const Key& key, const QByteArray& nonce, const QByteArray& aad,
                             const char* cipher, qsizetype size, const QByteArray& tag,
                             QByteArray& plain)
{
    Context ctx(EVP_CIPHER_CTX_new());
    if (!ctx || key.key.size() != 32 || nonce.size() != kNonceSize || tag.size() != kTagSize ||
        size < 0 || size > INT_MAX)
        return false;
    int len = 0;
    plain.resize(size);
    auto out = reinterpret_cast<unsigned char*>(plain.data());
    // The tag control takes a writable pointer, so the const tag is copied first.
    QByteArray tagCopy = tag;
    // The tag must be set before DecryptFinal, which checks it. A wrong key, nonce, aad, text or
    // tag all show up as Final failing.
    return EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
           EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key.key), bytes(nonce)) == 1 &&
           EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) == 1 &&
           EVP_DecryptUpdate(ctx.get(), out, &len, reinterpret_cast<const unsigned char*>(cipher),
                             int(size)) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tagCopy.data()) == 1 &&
           EVP_DecryptFinal_ex(ctx.get(), out + len, &len) == 1;
}
