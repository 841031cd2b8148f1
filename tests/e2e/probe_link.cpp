/*
 * Exchanges text with the probe through two files: one of lines the probe writes, read again from
 * its start for each question, and one the driver overwrites to set what the probe plays.
 * UseProbeFile comes first, as it sets both paths and the environment that processes started later
 * inherit. Event queries pick lines by their first word, while DescribeInApp sends a numbered
 * message and polls for the line with that number.
 */
#include "tests/e2e/probe_link.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/e2e/probe_protocol.h"
#include "tests/e2e/windows_query.h"

namespace {
std::string gProbeFile;
std::string gSurroundingsFile;
unsigned gLastQuery;

// True once the file the probe reads at each file operation says so.
bool TellSurroundings(const std::string& line) {
  // The temporary stream is flushed and closed at the end of this condition, before the file is
  // read back. A write that fails only in that flush shows up in the comparison below.
  if (!(std::ofstream(gSurroundingsFile, std::ios::binary | std::ios::trunc) << line)) return false;
  std::ifstream file(gSurroundingsFile, std::ios::binary);
  const std::string said((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return said == line;
}

// Whole lines only: the probe may be writing the last one right now.
std::vector<std::string> ProbeLines() {
  std::vector<std::string> lines;
  std::ifstream file(gProbeFile, std::ios::binary);
  // getline sets eof when it meets the end before a newline, so "a\nb" yields only "a"; a later
  // call picks up "b" once its newline is there.
  std::string line;
  while (std::getline(file, line) && !file.eof()) lines.push_back(line);
  return lines;
}

// "word key=value key=value ..." → the pairs, with the leading words under "" and "1".
Fields ParseLine(const std::string& line) {
  Fields fields;
  std::istringstream words(line);
  std::string word;
  // Pairs advance the position too: "reply 7 x=1 y" gives ""=reply, "1"=7, x=1 and "3"=y.
  for (int position = 0; words >> word; ++position) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos)
      fields[position == 0 ? "" : std::to_string(position)] = word;
    else
      fields[word.substr(0, equals)] = word.substr(equals + 1);
  }
  return fields;
}
}  // namespace

void UseProbeFile(const std::string& path) {
  gProbeFile = path;
  DeleteFileA(path.c_str());
  SetEnvironmentVariableA(E2E_PROBE_FILE_VARIABLE, path.c_str());
  gSurroundingsFile = path + ".surroundings";
  SetEnvironmentVariableA(E2E_SURROUNDINGS_VARIABLE, gSurroundingsFile.c_str());
  SurroundingsLetFilesBe();
}

// This and the calls below replace the file's whole content, so the latest setting cancels the one
// before.
bool SecuritySoftwareRefuses(const std::string& name) {
  return TellSurroundings("refuses " + name);
}

bool SecuritySoftwareRemoves(const std::string& name) {
  return TellSurroundings("removes " + name);
}

bool FolderNeedsAdministrator() { return TellSurroundings("protects"); }

bool AppEndsBeforeChanging(const std::string& name) {
  return TellSurroundings("ends-before " + name);
}

bool DiskIsSlow() { return TellSurroundings("slow"); }

bool SurroundingsLetFilesBe() { return TellSurroundings(""); }

std::vector<Fields> ProbeEvents(const std::string& word) {
  std::vector<Fields> events;
  for (const std::string& line : ProbeLines())
    if (line.rfind(word + " ", 0) == 0) events.push_back(ParseLine(line));
  return events;
}

std::vector<Fields> ShownEvents() { return ProbeEvents("shown"); }

std::vector<std::string> ShownClasses() {
  std::vector<std::string> classes;
  for (const Fields& event : ShownEvents()) classes.push_back(FieldOf(event, "class"));
  return classes;
}

int HandledCommands(int id) {
  const std::string wanted = "command id=" + std::to_string(id);
  int count = 0;
  // The whole line must match, so id 1 does not count "command id=10".
  for (const std::string& line : ProbeLines()) count += line == wanted;
  return count;
}

Fields DescribeInApp(HWND window) {
  static const UINT describe = RegisterWindowMessageA(E2E_PROBE_DESCRIBE_MESSAGE);
  // A fresh number for each query keeps a late answer to an earlier one from being taken for this
  // one; the prefix's closing space tells 1 from 12.
  const unsigned query = ++gLastQuery;
  const std::string prefix = "reply " + std::to_string(query) + " ";
  DWORD_PTR ignored;
  if (!SendMessageTimeoutA(window, describe, query, 0, SMTO_ABORTIFHUNG, Scaled(3000), &ignored))
    return {};
  Fields answer;
  WaitUntil(
      [&] {
        for (const std::string& line : ProbeLines())
          if (line.rfind(prefix, 0) == 0) answer = ParseLine(line);
        return !answer.empty();
      },
      2000);
  return answer;
}

std::string FieldOf(const Fields& fields, const std::string& key) {
  const auto found = fields.find(key);
  return found == fields.end() ? "(missing)" : found->second;
}
