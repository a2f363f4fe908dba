// The CSV export of a study: the study header, then per group its settings
// and its animals side by side (one column per animal) with the infusion
// program, the upload result, the post-recovery data, the refill plan or
// the remaining volume, and the refill log.
//
// The text is single-byte, one line per row, every line ended by CR LF.
// A row is a caption followed by its cells, each cell a comma and the value
// as stored. A value that holds a comma, a double quote, a carriage return
// or a line feed is written in double quotes with each inner quote doubled,
// so every row keeps one cell per column; captions are never quoted.
// Nothing in the system reads the file back.
#pragma once

#include <string>

class CSystemData;

// The bytes of the export file of the study loaded in `data`. Reads only
// `data` and the clock (the time stamp of the first line and the volumes
// infused so far); writes nothing.
std::string StudyCsvText(const CSystemData& data);
