#include "settings/IniFile.h"

#include <utility>

#include "core/Errors.h"
#include "core/UserFolders.h"

namespace trevalo {

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

IniFile::Contents IniFile::Read() const {
  Contents contents;
  contents.read = ReadRegularFile(path_, kMaxSettingsFileBytes);
  contents.text = IniText(contents.read.bytes);
  contents.read.bytes.clear();
  return contents;
}

std::optional<std::string> IniFile::ReadValue(const std::string& section,
                                              const std::string& key) const {
  return Read().text.Value(section, key);
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
  return Read().text.ReadString(section, key, defaultValue);
}

std::int32_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                                  std::int32_t defaultValue) const {
  return Read().text.ReadInteger(section, key, defaultValue);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key,
                       bool defaultValue) const {
  return Read().text.ReadBool(section, key, defaultValue);
}

IniText IniFile::ReadForUpdate() const {
  Contents contents = Read();
  // What cannot be read cannot be carried over: replacing it would lose it.
  if (contents.read.outcome == RegularFileRead::Outcome::kUnreadable) {
    throw EIniFileException("Unable to write to " + path_);
  }
  return std::move(contents.text);
}

void IniFile::Replace(const IniText& text, const FileUpdateLock& lock) {
  if (lock.Held()) RemoveLeftoverTemporaries(path_);
  if (!ReplaceFileContents(path_, text.Bytes())) {
    throw EIniFileException("Unable to write to " + path_);
  }
}

void IniFile::MakeFolder() const {
  // The settings folder in the user's configuration is made by the first write, never by
  // asking where it is. One that cannot be made shows as the write's own "Unable to write to".
  const std::size_t slash = path_.find_last_of("/\\");
  if (slash != std::string::npos && slash > 0) MakeFolders(path_.substr(0, slash + 1));
}

void IniFile::Write(const IniChanges& changes) {
  MakeFolder();
  // From the read to the replace, so that another copy's write in between is not undone.
  const FileUpdateLock lock(path_);
  IniText text = ReadForUpdate();
  changes.ApplyTo(text);
  Replace(text, lock);
}

void IniFile::DeleteKey(const std::string& section, const std::string& key) {
  const FileUpdateLock lock(path_);
  IniText text = ReadForUpdate();
  if (text.Delete(section, key)) Replace(text, lock);
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
  IniChanges changes;
  changes.WriteString(section, key, value);
  Write(changes);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
  IniChanges changes;
  changes.WriteInteger(section, key, value);
  Write(changes);
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  IniChanges changes;
  changes.WriteBool(section, key, value);
  Write(changes);
}

}  // namespace trevalo
