// What a download sends for one animal's protocol: the command list, the
// sequence's length in 500 ms units (the progress window's pace and the
// time-out timer's identifier), the lead-in seconds of the post-recovery
// frames and the data byte of the closing start frame.
#pragma once

#include <cstdint>
#include <vector>

class CPumpSettingRecord;
class CSystemData;

struct DownloadPlan {
    bool valid = false; // false: the flow mode is neither constant nor variable; nothing is sent
    std::vector<std::uint8_t> commands;
    int units = 0;
    unsigned leadIn = 0;
    std::uint8_t startMode = 0;
};

namespace downloadplan {

// The number of leading steps in use (step 1 first, at most 10), at least 1.
int LeadingStepsInUse(const CPumpSettingRecord& pump);

// The plan for `pump`; `marked` when the animal's pump ran a calibration drive.
DownloadPlan Plan(const CPumpSettingRecord& pump, bool marked);

// Which value of the download's frames does not fit its field, the protocol
// of the current animal of `data` being sent at `now` with `plan`.
enum class FieldFit {
    kFits,
    kStartTooFar,    // the start (or the post-recovery start) lies 2^23 s or more ahead
    kRecoveryTooLong // the post-recovery phase lasts 2^24 s or more
};
FieldFit CheckFields(const CSystemData& data, const DownloadPlan& plan, std::int64_t now);

} // namespace downloadplan
