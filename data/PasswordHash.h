// Login passwords are kept as salted slow hashes (Argon2id) in the same
// text fields that once held them in plain text. An empty password stays
// empty: it means "no password registered".
#pragma once

#include <string>

namespace password {

// True when `stored` is in the hash form this program writes.
bool IsHash(const std::string& stored);

// A new salted hash of `plain`; "" for an empty password.
std::string Hash(const std::string& plain);

// Whether `typed` matches `stored`. A stored value that is not a hash is a
// password written by an older file and is compared as it stands.
bool Verify(const std::string& stored, const std::string& typed);

// The value to store for `stored`: a hash stays as it is, a plain password
// from an older file becomes its hash, an empty one stays empty.
std::string ForStorage(const std::string& stored);

} // namespace password
