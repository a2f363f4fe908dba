/*
 * Reads and writes the fundamentals file as scrambled string records. Record 0 holds the
 * fundamentals number, record 1 the version text, and then comes one number per field in the order
 * LaterRecords fixes. Read and Check both go through ReadHead, so a short file fails before Read
 * stores anything. Write emits the same order.
 */
#include "data/FundamentalsFile.h"

#include <string>

#include "data/FieldSequence.h"
#include "data/SystemData.h"

namespace fundamentalsfile {

namespace {

const char kVersionPrefix[] = "File Version 0.35";
constexpr int kVersionPrefixLength = sizeof kVersionPrefix - 1; // 17
// The fields of records 2..106, in record order (records 0 and 1 hold the
// fundamentals number and the version text): the limit calibration through
// the activation seconds come before the default calibration.
const FieldSequence<CFundamentalParams>& LaterRecords()
{
    using F = CFundamentalParams;
    static const F prototype{};
    // Count() of this sequence is how many records ReadHead skips, and the same order drives both
    // reading and writing.
    static const FieldSequence<F> order = FieldSequence<F>(F::Fields(), &prototype)
                                              .Members(&F::m_nLimitCalibration, &F::m_nActivationSeconds)
                                              .Member(&F::m_nDefaultCalibration)
                                              .Members(&F::m_nMaxFlowRateIndex, &F::m_nRateBucketCorrection);
    return order;
}

void WriteRecord(archive::Writer& out, const std::string& text)
{
    // The line feed is part of each record, and VersionOfRecord strips it again on reading.
    out.ScrambledString(text + "\n");
}

std::string VersionOfRecord(const std::string& record)
{
    size_t lineFeed = record.find('\n');
    // Text after the first line feed is dropped, and a record without one is kept whole.
    return lineFeed == std::string::npos ? record : record.substr(0, lineFeed);
}

} // namespace

bool IsAcceptedVersion(const CString& version)
{
    // Only the first 17 characters count, so "File Version 0.35.2" is accepted while the
    // 16-character "File Version 0.3" is not.
    return version.Left(kVersionPrefixLength) == kVersionPrefix;
}

namespace {

// Reads records 0 and 1, and checks that the file holds every later record
// when the version is accepted.
Outcome ReadHead(archive::Reader& in, int32_t& first, CString& version)
{
    first = in.ScrambledNumber();
    version = CString(VersionOfRecord(in.ScrambledString()));
    if (!IsAcceptedVersion(version)) return Outcome::VersionRefused;
    // A copy, so `in` stays at record 2 for Read to take the values.
    archive::Reader check = in;
    for (int i = 0; i < LaterRecords().Count(); ++i)
        check.SkipString();
    return Outcome::Read;
}

} // namespace

Outcome Check(const std::vector<uint8_t>& bytes, CString& version)
{
    archive::Reader in(bytes);
    int32_t first = 0;
    return ReadHead(in, first, version);
}

Outcome Read(const std::vector<uint8_t>& bytes, CSystemData& record)
{
    CFundamentalParams& f = record.m_fundamentals;
    archive::Reader in(bytes);
    int32_t first = 0;
    CString version;
    Outcome outcome = ReadHead(in, first, version);
    // Stored even on a refused version, when the later fields keep their old values.
    f.m_nFundamentalsNumber = first;
    f.m_strFileVersion = version;
    if (outcome == Outcome::Read)
        LaterRecords().Visit(f, [&](int, fieldtable::FieldRef field) { field.Int() = in.ScrambledNumber(); });
    return outcome;
}

void Write(const CSystemData& record, archive::Writer& out)
{
    const CFundamentalParams& f = record.m_fundamentals;
    WriteRecord(out, archive::NumberText(f.m_nFundamentalsNumber));
    WriteRecord(out, f.m_strFileVersion.str());
    LaterRecords().Visit(f,
                         [&](int, fieldtable::FieldRef field) { WriteRecord(out, archive::NumberText(field.Int())); });
}

} // namespace fundamentalsfile
