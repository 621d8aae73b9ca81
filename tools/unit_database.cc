#include "tools/unit_database.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

#include "tools/sound_shaping.h"
#include "tools/voice_inventory.h"

namespace morventa {

bool WriteUnitDatabase(std::vector<UnitRecording> units, const std::string& index_path,
                       const std::string& data_path, std::string* err) {
  // std::string's order is byte order with a prefix first: the order the
  // synthesizer's bisection expects.
  std::sort(units.begin(), units.end(),
            [](const UnitRecording& a, const UnitRecording& b) { return a.name < b.name; });
  std::vector<uint8_t> index;
  std::vector<uint8_t> data;
  for (const UnitRecording& unit : units) {
    if (unit.name.size() > kUnitNameLimit) {
      *err = "unit name longer than 8 characters: " + unit.name;
      return false;
    }
    if (unit.samples.size() > std::numeric_limits<uint16_t>::max()) {
      *err = "unit too long for its record: " + unit.name;
      return false;
    }
    const uint16_t count = static_cast<uint16_t>(unit.samples.size());
    const uint32_t offset = static_cast<uint32_t>(data.size());
    uint8_t record[kUnitRecordSize] = {};
    record[0] = static_cast<uint8_t>(unit.name.size());
    std::copy(unit.name.begin(), unit.name.end(), record + 1);
    record[9] = static_cast<uint8_t>(count);
    record[10] = static_cast<uint8_t>(count >> 8);
    for (int i = 0; i < 4; ++i) record[11 + i] = static_cast<uint8_t>(offset >> (8 * i));
    index.insert(index.end(), record, record + kUnitRecordSize);
    data.insert(data.end(), unit.samples.begin(), unit.samples.end());
  }
  return WriteBytes(index_path, index, err) && WriteBytes(data_path, data, err);
}

namespace {

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes, std::string* err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *err = path + ": cannot open";
    return false;
  }
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

bool ReadUnitDatabase(const std::string& index_path, const std::string& data_path,
                      std::vector<UnitRecording>* units, std::string* err) {
  std::vector<uint8_t> index, data;
  if (!ReadWhole(index_path, &index, err) || !ReadWhole(data_path, &data, err)) return false;
  units->clear();
  for (size_t at = 0; at + kUnitRecordSize <= index.size(); at += kUnitRecordSize) {
    const uint8_t* record = &index[at];
    const size_t length = std::min<size_t>(record[0], kUnitNameLimit);
    const size_t count = record[9] | record[10] << 8;
    uint32_t offset = 0;
    for (int i = 3; i >= 0; --i) offset = offset << 8 | record[11 + i];
    std::string name(record + 1, record + 1 + length);
    if (offset > data.size() || count > data.size() - offset) {
      *err = index_path + ": " + name + " points past the samples";
      return false;
    }
    units->push_back({std::move(name), {data.begin() + offset, data.begin() + offset + count}});
  }
  return true;
}

}  // namespace morventa
