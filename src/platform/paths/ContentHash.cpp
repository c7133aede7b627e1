/*
 * Wraps an OpenSSL SHA-256 digest context behind a pointer. ok records whether every step so far
 * succeeded, so one failure makes every later Add and Hex fail.
 */
#include "platform/paths/ContentHash.h"

#include <QByteArray>
#include <openssl/evp.h>

struct ContentHash::State
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Members initialise in declaration order, so context exists before ok tests it. A null
    // context leaves ok false.
    bool ok = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1;
    ~State() { EVP_MD_CTX_free(context); }
};

ContentHash::ContentHash() : state(std::make_unique<State>()) {}

ContentHash::~ContentHash() = default;

bool ContentHash::Add(const void* data, size_t size)
{
    state->ok = state->ok && EVP_DigestUpdate(state->context, data, size) == 1;
    return state->ok;
}

QString ContentHash::Hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!state->ok || EVP_DigestFinal_ex(state->context, digest, &length) != 1)
        return {};
    // The finalised context cannot be used again, so a second Hex returns empty. A 32-byte digest
    // gives 64 hex digits.
    state->ok = false;
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}
