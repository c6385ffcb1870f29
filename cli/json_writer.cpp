/*
 * Streams indented JSON straight to an ostream as each call is made, with nothing buffered. A
 * constructor writes the opening bracket, and each member or element writes its own separator and
 * indentation before itself. Close writes the closing bracket, and no destructor does. Nested
 * writers share the same stream, so a child must be closed before its parent writes anything more.
 * Each writer must be closed exactly once. indent_ is the column of a writer's closing bracket,
 * and its members go two spaces deeper.
 */
#include "json_writer.h"

#include <string>

#include "text/json_string.h"
#include "text/number_text.h"

namespace velmora::cli {

JsonObjectWriter::JsonObjectWriter(std::ostream& out, int indent) : out_(out), indent_(indent) {
  out_ << "{";
}

void JsonObjectWriter::Separator() {
  // The first member is preceded by a newline alone and every later one by a comma and a newline;
  // at indent 0 each member starts two spaces in.
  out_ << (first_ ? "\n" : ",\n") << std::string(static_cast<std::size_t>(indent_ + 2), ' ');
  first_ = false;
}

void JsonObjectWriter::Key(std::string_view key) {
  Separator();
  out_ << text::JsonString(key) << ": ";
}

void JsonObjectWriter::String(std::string_view key, std::string_view value) {
  Key(key);
  out_ << text::JsonString(value);
}

void JsonObjectWriter::Number(std::string_view key, double value) {
  Key(key);
  // A value the simulator holds as an infinity or NaN reads as null.
  out_ << text::JsonNumber(value);
}

// Written as an integer, not through double, so large counts such as a pid keep every digit.
void JsonObjectWriter::Number(std::string_view key, std::int64_t value) {
  Key(key);
  out_ << value;
}

void JsonObjectWriter::Bool(std::string_view key, bool value) {
  Key(key);
  out_ << (value ? "true" : "false");
}

void JsonObjectWriter::Null(std::string_view key) {
  Key(key);
  out_ << "null";
}

JsonArrayWriter JsonObjectWriter::Array(std::string_view key) {
  Key(key);
  return JsonArrayWriter(out_, indent_ + 2);
}

JsonObjectWriter JsonObjectWriter::Object(std::string_view key) {
  Key(key);
  return JsonObjectWriter(out_, indent_ + 2);
}

void JsonObjectWriter::Close() {
  // An object with no members stays "{}" on one line; otherwise the closing brace goes on its own
  // line at the writer's indent.
  if (!first_) {
    out_ << "\n" << std::string(static_cast<std::size_t>(indent_), ' ');
  }
  out_ << "}";
}

JsonArrayWriter::JsonArrayWriter(std::ostream& out, int indent) : out_(out), indent_(indent) {
  out_ << "[";
}

JsonObjectWriter JsonArrayWriter::Object() {
  out_ << (first_ ? "\n" : ",\n") << std::string(static_cast<std::size_t>(indent_ + 2), ' ');
  first_ = false;
  return JsonObjectWriter(out_, indent_ + 2);
}

void JsonArrayWriter::String(std::string_view value) {
  out_ << (first_ ? "\n" : ",\n") << std::string(static_cast<std::size_t>(indent_ + 2), ' ')
       << text::JsonString(value);
  first_ = false;
}

void JsonArrayWriter::Close() {
  if (!first_) {
    out_ << "\n" << std::string(static_cast<std::size_t>(indent_), ' ');
  }
  out_ << "]";
}

}  // namespace velmora::cli
