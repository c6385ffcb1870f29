/*
 * Renders a TGameData record as one JSON object by walking kGameDataFields, whose entries each
 * give a name, a kind and a byte offset. FieldAt copies the field's bytes out of the record.
 * Floating kinds are written through text::JsonNumber and integer kinds through std::to_string, in
 * table order.
 */
#include "record_json.h"

#include <cstring>

#include "text/number_text.h"

namespace velmora::cli {
namespace {

// memcpy reads the bytes at any offset, whatever their alignment, which dereferencing a cast
// pointer would not allow.
template <typename T>
T FieldAt(const TGameData& record, std::size_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&record) + offset, sizeof value);
  return value;
}

template <typename T>
void AppendNumber(std::string& json, T value) {
  if constexpr (std::is_floating_point_v<T>) {
    json += text::JsonNumber(value);
  } else {
    json += std::to_string(value);
  }
}

}  // namespace

std::string RecordJson(const TGameData& record) {
  std::string json = "{";
  // The flag suppresses the comma before the first field, so an empty table would give "{}".
  bool first = true;
  for (const TGameDataField& field : kGameDataFields) {
    if (!first) {
      json += ',';
    }
    first = false;
    json += '"';
    json += field.name;
    json += "\":";
    switch (field.kind) {
      case TGameDataField::Kind::kByte:
        AppendNumber(json, static_cast<int>(FieldAt<std::uint8_t>(record, field.offset)));
        break;
      case TGameDataField::Kind::kSmallInt:
        AppendNumber(json, FieldAt<std::int16_t>(record, field.offset));
        break;
      case TGameDataField::Kind::kInteger:
        AppendNumber(json, FieldAt<std::int32_t>(record, field.offset));
        break;
      case TGameDataField::Kind::kSingle:
        AppendNumber(json, FieldAt<float>(record, field.offset));
        break;
      case TGameDataField::Kind::kDouble:
        AppendNumber(json, FieldAt<double>(record, field.offset));
        break;
    }
  }
  json += '}';
  return json;
}

}  // namespace velmora::cli
