#pragma once

#include <QByteArray>
#include <QString>

// AES-256-GCM for .cll bodies, with a key derived from the file password and a random salt.
class CellFileCipher
{
public:
    static constexpr int kSaltSize = 16;
    static constexpr int kNonceSize = 12;
    static constexpr int kTagSize = 16;
    static constexpr int kCheckSize = 8;
    // The password is a setting of the program that every installation shares, not a
    // secret a user chose: stretching it buys nothing against an attacker who has the
    // program, while a thousand protected worksheets are opened in one go. The salt keeps
    // keys distinct per file; a few PBKDF2 rounds are all the derivation needs.
    static constexpr int kIterations = 64;
    static constexpr int kMaxIterations = 100000;

    struct Key
    {
        QByteArray key;   // 32 bytes for AES-256
        QByteArray check; // kCheckSize bytes stored in the file to tell a wrong password
    };

    static QByteArray randomBytes(int count);
    // Empty key on failure.
    static Key derive(const QString& password, const QByteArray& salt, int iterations);

    // Encrypts plain; aad is authenticated with it. Empty on failure.
    static bool encrypt(const Key& key, const QByteArray& nonce, const QByteArray& aad,
                        const QByteArray& plain, QByteArray& cipher, QByteArray& tag);
    // False when the text or the authenticated data was changed.
    static bool decrypt(const Key& key, const QByteArray& nonce, const QByteArray& aad,
                        const char* cipher, qsizetype size, const QByteArray& tag,
                        QByteArray& plain);
};
