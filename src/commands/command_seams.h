#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "share/http_client.h"

namespace zarvo {

enum class MessageIcon { kNone, kInformation, kWarning };

struct MessageRequest {
  QString text;
  QString title;  // empty: the application's title
  MessageIcon icon = MessageIcon::kNone;
};

// Where to listen for a TNC and where to keep the logs recorded meanwhile.
struct ListenRequest {
  bool serial = false;       // else KISS over TCP
  QString tcp_address = {};  // HOST:PORT
  QString serial_device = {};
  qint32 serial_speed = 9600;
  QString record_folder = {};
};

// A notification on the desktop: urgent ones stay until the user sees them.
struct DesktopNotice {
  QString summary;
  QString body;
  bool critical = false;
};

// What the commands ask of the desktop: dialogs, message boxes, a pass of
// pending events, process starts and the user's settings. The window's
// desktop answers them with real dialogs (ui/desktop_seams); tests replace
// them to answer at once.
struct CommandSeams {
  // The chosen log files, full paths; nullopt when the user cancels.
  std::function<std::optional<QStringList>()> choose_log_files;
  std::function<void(const MessageRequest& message)> show_message;
  // A question the user answers with Yes or No; No, as the default says.
  std::function<bool(const MessageRequest& question)> ask_yes_no = [](const MessageRequest&) {
    return false;
  };
  std::function<void()> process_pending_events;
  // Starts a program without waiting for it; false when it cannot be started.
  std::function<bool(const QString& program, const QStringList& arguments)> start_detached;
  // The TNC to listen to; nullopt when the user cancels, as the default
  // does. The desktop's dialog remembers the choice between runs.
  std::function<std::optional<ListenRequest>()> choose_tnc = [] {
    return std::optional<ListenRequest>();
  };
  // A log to follow; nullopt when the user cancels, as the default does.
  std::function<std::optional<QString>()> choose_followed_log = [] {
    return std::optional<QString>();
  };
  // The time of reception stamped on each packet.
  std::function<std::chrono::system_clock::time_point()> now = std::chrono::system_clock::now;
  // Keeps the folder of a load, where the file dialog opens in this run and
  // the next. Left empty, nothing is kept.
  std::function<void(const QString& loaded_file)> remember_load_folder = {};
  // Where to save the chart, starting from `suggested_path`; the name ends in
  // .png, .svg or .pdf after the chosen type. nullopt when the user cancels,
  // as the default does.
  std::function<std::optional<QString>(const QString& suggested_path)> choose_chart_file =
      [](const QString&) { return std::optional<QString>(); };
  // The health limits file the window reads at start; "" for none, as the
  // default: a test never reads the user's own.
  std::function<std::string()> limits_path = [] { return std::string(); };
  // After how many minutes without a packet the values count as stale (0:
  // never), asked starting from `current`; nullopt when the user cancels, as
  // the default does.
  std::function<std::optional<int>(int current)> ask_stale_minutes = [](int) {
    return std::optional<int>();
  };
  // The station archive the window keeps frames in; "" for none, as the
  // default: a test never writes into the user's archive.
  std::function<std::string()> archive_path = [] { return std::string(); };
  // The user's conf.ini, read where the program's folder holds none and then
  // written by Preferences; "" for none, as the default: a test never touches
  // the user's own.
  std::function<std::string()> user_conf_ini_path = [] { return std::string(); };
  // Where snapshots go unless conf.ini names a folder: the program's folder,
  // as the default says; the desktop's is the user's Pictures/ZARVO once the
  // program runs installed.
  std::function<QString(const QString& program_folder)> default_image_folder =
      [](const QString& program_folder) { return program_folder; };
  // Where to export the History window's values as CSV, starting from
  // `suggested_path`; nullopt when the user cancels, as the default does.
  std::function<std::optional<QString>(const QString& suggested_path)> choose_csv_file =
      [](const QString&) { return std::optional<QString>(); };
  // The station.ini the window reads and Preferences writes; "" for none, as
  // the default: a test never touches the user's own.
  std::function<std::string()> station_settings_path = [] { return std::string(); };
  // Makes the clients that share frames and that Preferences tests the
  // destinations with. Left empty, as the default, nothing is shared nor
  // tested: a test never reaches a server unless it asks to.
  std::function<std::unique_ptr<HttpClient>()> make_http_client = {};
  // A file of orbital elements (two-line sets) to keep in the archive;
  // nullopt when the user cancels, as the default does.
  std::function<std::optional<QString>()> choose_elements_file = [] {
    return std::optional<QString>();
  };
  // The callsign of the station whose logs the user imports; nullopt when
  // the user cancels, as the default does.
  std::function<std::optional<QString>()> ask_station_callsign = [] {
    return std::optional<QString>();
  };
  // Shows a notification on the desktop; `clicked` runs, in the event loop,
  // when the user clicks it. Left empty, as the default, nothing is shown: a
  // test never reaches the user's desktop unless it asks to.
  std::function<void(const DesktopNotice& notice, std::function<void()> clicked)> notify_desktop =
      {};
};

}  // namespace zarvo
