/*
 * Reads, checks and writes the registration file, each field one scrambled string after a
 * scrambled version text. The seven accepted versions differ in which fields follow; each
 * version's field order is built once as a FieldSequence, beside one for the system block. Check
 * and Read skip the whole body first, so a truncated file throws before Read takes in any field.
 * Write always uses the current layout.
 */
#include "data/RegistrationFile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "data/FieldSequence.h"
#include "data/PasswordHash.h"
#include "data/SystemData.h"

namespace registrationfile {

const char kCurrentVersion[] = "File Version 0.35A";

namespace {

struct Layout {
    const char* version;
    bool marker;  // the recovery marker is stored
    int slots;    // operator slots stored
    int groupIds; // group IDs stored per study
    bool part2;   // the system block follows
};

// Write pairs kCurrentVersion with the sequence of entry 0, so the current version must stay
// first; lookup is by exact text.
const Layout kLayouts[] = {
    {"File Version 0.35A", true, 10, 50, true},  {"File Version 0.35", true, 10, 20, false},
    {"File Version 0.34", false, 10, 20, false}, {"File Version 0.34A", false, 10, 50, false},
    {"File Version 0.33", false, 10, 50, false}, {"File Version 0.32", false, 10, 40, false},
    {"File Version 0.22", false, 5, 12, false},
};
constexpr int kLayoutCount = sizeof kLayouts / sizeof kLayouts[0];

const CUserRegistration* Prototype()
{
    // Built once on first use; the sequences take field positions from it.
    static const CUserRegistration record;
    return &record;
}

// The registration fields a file of one version holds after its version
// text, in file order: the operators slot by slot (name, ID, password), the
// studies study by study.
FieldSequence<CUserRegistration> RegistrationSequence(const Layout& l)
{
    using R = CUserRegistration;
    FieldSequence<R> s(R::Fields(), Prototype());
    s.Member(&R::m_strSetupStatus);
    if (l.marker) s.Member(&R::m_strRecoveryMarker);
    s.Members(&R::m_strInstitution, &R::m_strDirectorPassword);
    // Version 0.22 holds 5 operator slots, the others 10; slots a file lacks keep the record's
    // values.
    for (int i = 0; i < l.slots; ++i)
        s.Element(&R::m_strOperatorName, i).Element(&R::m_strOperatorId, i).Element(&R::m_strOperatorPassword, i);
    s.Members(&R::m_strLoginId, &R::m_nStudyCount);
    for (int i = 0; i < R::kMaxStudies; ++i) {
        s.Element(&R::m_strStudyFile, i).Element(&R::m_strStudyName, i);
        s.Element(&R::m_strStudyNumber, i).Element(&R::m_strStudyCompound, i);
        // Each study's group IDs sit at i x kStudyGroups + g, so a 0.22 file fills only the first
        // 12 of each study's entries.
        for (int g = 0; g < l.groupIds; ++g)
            s.Element(&R::m_strStudyGroupId, i * R::kStudyGroups + g);
    }
    return s;
}

struct Sequences {
    FieldSequence<CUserRegistration> registration[kLayoutCount];
    FieldSequence<CSystemData> systemBlock;
};

const Sequences& AllSequences()
{
    static const Sequences s = {
        {RegistrationSequence(kLayouts[0]), RegistrationSequence(kLayouts[1]), RegistrationSequence(kLayouts[2]),
         RegistrationSequence(kLayouts[3]), RegistrationSequence(kLayouts[4]), RegistrationSequence(kLayouts[5]),
         RegistrationSequence(kLayouts[6])},
        FieldSequence<CSystemData>(CSystemData::SystemBlockFields()).All(),
    };
    return s;
}

int LayoutIndex(const std::string& version)
{
    for (int i = 0; i < kLayoutCount; ++i)
        if (version == kLayouts[i].version) return i;
    return -1;
}

// Reads the version text; -1 when it is not accepted.
int ReadVersion(archive::Reader& in, std::string& version)
{
    version = in.ScrambledString();
    return LayoutIndex(version);
}

// Passes over every string the file of layout `index` holds after its version.
void SkipBody(archive::Reader& in, int index)
{
    const Sequences& s = AllSequences();
    // Each field, text or number, is one string in the file, so the string count is the
    // registration sequence length plus, for 0.35A only, the system block's.
    int strings = s.registration[index].Count() + (kLayouts[index].part2 ? s.systemBlock.Count() : 0);
    for (int i = 0; i < strings; ++i)
        in.SkipString();
}

void ReadField(archive::Reader& in, fieldtable::FieldRef field)
{
    if (field.IsText())
        in.ScrambledString(field.Text().str());
    else
        field.Int() = in.ScrambledNumber();
}

void WriteField(archive::Writer& out, fieldtable::FieldRef field)
{
    if (field.IsText())
        out.ScrambledString(field.Text());
    else
        out.ScrambledNumber(field.Int());
}

} // namespace

bool IsAcceptedVersion(const CString& version)
{
    return LayoutIndex(version.str()) >= 0;
}

Outcome Check(const std::vector<uint8_t>& bytes, CString& version)
{
    archive::Reader in(bytes);
    std::string text;
    int index = ReadVersion(in, text);
    if (index < 0) {
        version = CString(std::move(text));
        return Outcome::VersionRefused;
    }
    // A short file throws here, before `version` is assigned.
    SkipBody(in, index);
    version = kCurrentVersion;
    return Outcome::Read;
}

Outcome Read(const std::vector<uint8_t>& bytes, CSystemData& record)
{
    archive::Reader in(bytes);
    std::string version;
    int index = ReadVersion(in, version);
    if (index < 0) {
        record.m_registration.m_strFileVersion = CString(std::move(version));
        return Outcome::VersionRefused;
    }
    // The copy walks ahead over the body, so a ReadError comes from it before any field of the
    // record changes; `in` still stands after the version text.
    archive::Reader check = in;
    SkipBody(check, index);

    const Sequences& s = AllSequences();
    s.registration[index].Visit(record.m_registration, [&](int, fieldtable::FieldRef f) { ReadField(in, f); });
    // The study list has room for 100 entries: a count beyond that (or below
    // 0) from a damaged file is held to it, so no list reads past its end.
    CUserRegistration& r = record.m_registration;
    r.m_nStudyCount = std::clamp(r.m_nStudyCount, 0, CUserRegistration::kMaxStudies);
    // The version text is not among the sequence's fields; after the read the record reports the
    // current version even for an older file.
    record.m_registration.m_strFileVersion = kCurrentVersion;
    // Files older than 0.35A leave the system fields as they were.
    if (kLayouts[index].part2) s.systemBlock.Visit(record, [&](int, fieldtable::FieldRef f) { ReadField(in, f); });
    return Outcome::Read;
}

void Write(const CSystemData& record, archive::Writer& out)
{
    const Sequences& s = AllSequences();
    out.Reserve(out.Bytes().size() + 64 * 1024);
    out.ScrambledString(std::string(kCurrentVersion));
    s.registration[0].Visit(record.m_registration, [&](int, fieldtable::FieldRef f) {
        // ForStorage hashes a plain password and writes a hash or an empty password unchanged;
        // other texts and numbers are scrambled as they stand.
        if (f.IsPassword())
            out.ScrambledString(password::ForStorage(f.Text().str()));
        else
            WriteField(out, f);
    });
    s.systemBlock.Visit(record, [&](int, fieldtable::FieldRef f) { WriteField(out, f); });
}

} // namespace registrationfile
