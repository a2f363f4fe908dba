/*
 * Keeps login passwords as libsodium Argon2id strings and checks typed passwords against them,
 * treating a stored value without the "$argon2id$" prefix as plain text. Hash and Verify start the
 * library before their libsodium calls.
 */
#include "data/PasswordHash.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace password {

namespace {

void EnsureInitialised()
{
    // The static runs sodium_init once; a result of 1 (already initialised) still counts as
    // success, and after a failure each later call throws without trying again.
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("the password library could not be initialised");
}

constexpr const char* kPrefix = "$argon2id$";

} // namespace

bool IsHash(const std::string& stored)
{
    return stored.rfind(kPrefix, 0) == 0;
}

std::string Hash(const std::string& plain)
{
    if (plain.empty()) return std::string();
    EnsureInitialised();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, plain.data(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return std::string(out);
}

bool Verify(const std::string& stored, const std::string& typed)
{
    if (!IsHash(stored)) return stored == typed;
    EnsureInitialised();
    return crypto_pwhash_str_verify(stored.c_str(), typed.data(), typed.size()) == 0;
}

std::string ForStorage(const std::string& stored)
{
    if (stored.empty() || IsHash(stored)) return stored;
    return Hash(stored);
}

} // namespace password
