/*
 * Runs a nesting job on an SVG or DXF file from the command line, with a simulated Illustrator
 * inside the process standing in for the real application. ParseArguments turns the arguments into
 * a TNestOptions, and RunJob then opens the drawing, connects to the simulated application through
 * the usual COM discovery, reads the selection, nests it, exports the layout and saves the file.
 * That order matters: reading needs the selection made at opening, and saving needs the exported
 * layout in the document. Failures travel as exceptions, which RunNestCommand turns into exit code
 * 1 or 2. OpenDrawingForWindow reuses the opening and saving steps for a window, which does the
 * nesting itself.
 */
#include "app/uNestCommand.h"
#include "app/uCommandLine.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/uNestSummary.h"
#include "app/uPreviewImage.h"
#include "formats/dxf/uDxfDocument.h"
#include "hostsim/uSimulatedHost.h"
#include "formats/svg/uSvgExport.h"
#include "formats/svg/uSvgImport.h"
#include "illustrator/uIllustratorConnection.h"
#include "illustrator/uIllustratorDocument.h"
#include "illustrator/uScriptText.h"
#include "nesting/uNestEngine.h"
#include "platform/uPlatform.h"

namespace lumar {

namespace {

constexpr char kMiddleDot[] = " \xC2\xB7 ";  // " · "
constexpr char kEllipsis[] = "\xE2\x80\xA6";  // "…"

// A command line that cannot be run; the usage text follows the message.
class EUsageError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EUsageError"; }
};

// What one run needs, filled by ParseArguments; LiveProgress is the exception, set by
// RunNestCommand from its own parameter. Input is empty until a file name is met, which is how a
// second file name is recognised.
struct TNestOptions {
  // Taken from the DXF reader's own default, so that a run without --join-tolerance joins ends as
  // OpenDrawingForWindow does.
  double JoinTolerance = formats::TDxfReadOptions{}.JoinToleranceMM;
  std::string Input;
  std::string Output;
  std::string Preview;
  TNestSettings Settings = DefaultNestSettings();
  TNestJobOptions Job;
  formats::TSvgSelection Selection;
  bool Timings = false;
  bool CarryOpen = false;  // open paths and text inside a selected group travel with its copy
  bool Help = false;
  bool LiveProgress = false;  // redraw one progress line (standard output is a terminal)
};

// Ties a switch to the TNestSettings member it sets. The pointer to member lets one branch of
// ParseArguments serve all the numeric settings.
struct TNumberOption {
  const char* Switch;
  const char* Name;  // as the window names the setting in its messages
  double TNestSettings::*Field;
};

// A new row is enough for ParseArguments to accept another numeric setting. NestUsage does not
// read this table, so its text needs a line as well.
const TNumberOption kNumberOptions[] = {
    {"--width", "Levha eni", &TNestSettings::SheetWidth},
    {"--height", "Levha boyu", &TNestSettings::SheetHeight},
    {"--gap", "Parça aralığı", &TNestSettings::Clearance},
    {"--border", "Kenar boşluğu", &TNestSettings::BorderGap},
    {"--rotation", "Dönüş adımı", &TNestSettings::RotationStep},
    {"--seconds", "Süre", &TNestSettings::TimeLimitSeconds},
    {"--tolerance", "Düzleştirme toleransı", &TNestSettings::FlattenTolerance},
};

// A number typed with a decimal point or a decimal comma.
double ParseNumber(const std::string& Text, const char* Name) {
  // Commas become points because std::from_chars reads only a point: "1,5" gives 1.5. Thousands
  // separators are not supported: "1.234,5" becomes "1.234.5", reading stops at the second point
  // and the number is refused.
  std::string text = Text;
  std::replace(text.begin(), text.end(), ',', '.');
  double value = 0;
  // std::from_chars does not accept a leading plus, so it is stepped over. A "+" on its own is
  // left in place and fails as a number.
  const char* first = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  // The whole text must be used up, so "5mm" is refused. The isfinite test is needed because
  // std::from_chars also reads "inf" and "nan".
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    throw EUsageError(std::string(Name) + " için geçerli bir sayı girin.");
  return value;
}

// A whole number from Low to High, for the counting options.
std::int64_t ParseCount(const std::string& Text, const std::string& Switch, std::int64_t Low, std::int64_t High) {
  std::int64_t value = 0;
  // A number too large for 64 bits comes back as an error code instead of wrapping round, so it
  // gets the same range message as a value outside Low to High. A leading plus or a fraction is
  // refused too.
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  if (Text.empty() || error != std::errc() || end != Text.data() + Text.size() || value < Low || value > High)
    throw EUsageError(Switch + " için " + std::to_string(Low) + " ile " + std::to_string(High) +
                      " arasında bir tam sayı girin.");
  return value;
}

// Walks the arguments once and raises EUsageError at the first one it cannot use. Options and the
// file name may come in any order, and a repeated option overwrites the earlier value. Checks that
// need the complete set (input present, settings valid, output name) wait until after the loop.
TNestOptions ParseArguments(const std::vector<std::string>& Args) {
  TNestOptions options;
  // Args[0] is not an option or a file and is skipped.
  for (std::size_t i = 1; i < Args.size(); ++i) {
    std::string argument = Args[i];
    std::string value;
    bool has_value = false;
    // Splits "--gap=3" into "--gap" and "3". Arguments without two leading dashes are left whole,
    // so a file called "a=b.svg" keeps its name, and "-o=x" is not recognised as "-o".
    if (argument.size() > 2 && argument[0] == '-' && argument[1] == '-') {
      const std::size_t equals = argument.find('=');
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
        argument.resize(equals);
        has_value = true;
      }
    }
    // Gives the option's value, either the part after "=" or the next argument. In the second case
    // it moves i forward, so it must be called once per option, and Args[i] is then the value and
    // no longer the switch.
    auto take_value = [&]() {
      if (has_value) return value;
      if (i + 1 >= Args.size()) throw EUsageError(argument + " için bir değer gerekli.");
      // The next argument is taken whatever it looks like, so "--gap -1" reaches ParseNumber as
      // "-1", and "-o --timings" names a file "--timings".
      return Args[++i];
    };
    const auto number = std::find_if(std::begin(kNumberOptions), std::end(kNumberOptions),
                                     [&](const TNumberOption& Option) { return argument == Option.Switch; });
    if (number != std::end(kNumberOptions)) {
      // Only the form of the number is checked here. Its range is judged by ValidateNestSettings
      // after the loop, once all the settings are known.
      options.Settings.*(number->Field) = ParseNumber(take_value(), number->Name);
    } else if (argument == "-o" || argument == "--output") {
      options.Output = take_value();
      if (options.Output.empty()) throw EUsageError("Çıktı dosyasının adı boş olamaz.");
    } else if (argument == "--join-tolerance") {
      options.JoinTolerance = ParseNumber(take_value(), "Birleştirme toleransı");
      if (!(options.JoinTolerance >= 0 && options.JoinTolerance <= 10))
        throw EUsageError("Birleştirme toleransı 0 ile 10 mm arasında olmalı.");
    } else if (argument == "--preview") {
      options.Preview = take_value();
      if (options.Preview.empty()) throw EUsageError("Önizleme dosyasının adı boş olamaz.");
    } else if (argument == "--select") {
      try {
        options.Selection = formats::ParseSvgSelection(take_value());
      } catch (const formats::ESvgError& error) {
        // Rethrown as a usage error so that a malformed selection ends with the usage text and
        // exit code 2. A missing value, raised by take_value inside the same try, is already an
        // EUsageError and passes through.
        throw EUsageError(error.what());
      }
    } else if (argument == "--no-holes" && !has_value) {
      options.Settings.AllowInsideHoles = false;
    } else if (argument == "--timings" && !has_value) {
      options.Timings = true;
    } else if (argument == "--carry-open" && !has_value) {
      options.CarryOpen = true;
    } else if (argument == "--no-improve" && !has_value) {
      options.Job.Improve = false;
    } else if (argument == "--seed") {
      options.Job.Seed = static_cast<std::uint64_t>(ParseCount(take_value(), argument, 0, INT64_MAX));
    } else if (argument == "--iterations") {
      options.Job.IterationLimit = ParseCount(take_value(), argument, 1, INT64_MAX);
    } else if (argument == "--threads") {
      // The limit of 64 also keeps the narrowing to 32 bits from losing anything.
      options.Job.Threads = static_cast<std::int32_t>(ParseCount(take_value(), argument, 1, 64));
    } else if (IsJobTestSwitch(Args[i])) {
      continue;  // the program start has switched the engine's run lines on
    } else if ((argument == "-h" || argument == "--help") && !has_value) {
      options.Help = true;
    } else if (!argument.empty() && argument[0] == '-' && argument != "-") {
      // Flags given a value, such as "--timings=1", end here as well, because their branches
      // require has_value to be false. The message quotes Args[i], which still has the part after
      // "=" that was cut from argument. A lone "-" is let through as a file name.
      throw EUsageError("Bilinmeyen seçenek: " + Args[i]);
    } else if (options.Input.empty()) {
      options.Input = argument;
      if (options.Input.empty()) throw EUsageError("Girdi dosyasının adı boş olamaz.");
    } else {
      throw EUsageError("Fazla argüman: " + Args[i]);
    }
  }
  // Help needs neither an input file nor valid settings, so it leaves before those checks. An
  // argument refused inside the loop still wins over --help.
  if (options.Help) return options;
  if (options.Input.empty()) throw EUsageError("Girdi SVG veya DXF dosyası verilmedi.");
  try {
    ValidateNestSettings(options.Settings);
  } catch (const EGeometryError& error) {
    throw EUsageError(error.what());
  }
  if (options.Output.empty()) options.Output = DefaultNestedPath(options.Input);
  return options;
}

// Formats with a fixed number of decimals and the user's separator: 12.34 with one digit gives
// "12,3" where the separator is a comma. With zero digits there is no point to replace.
std::string Decimal(double Value, int Digits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", Digits, Value);
  std::string text = buffer;
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, platform::UserDecimalSeparator());
  return text;
}

// Used for the defaults in the usage text. %g drops trailing zeros, so 1000 prints as "1000" and
// 0.50 as "0.5".
std::string Default(double Value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", Value);
  return buffer;
}

// Returns the simulated application shared by the whole process, starting it only when no instance
// is running. Repeated commands therefore meet the same application, which is why RunJob has to
// close what it opened.
std::shared_ptr<hostsim::TSimulatedIllustrator> BuiltInApplication() {
  hostsim::TSimulatedEnvironment& environment = hostsim::InstallBuiltInHost();
  std::shared_ptr<hostsim::TSimulatedIllustrator> app = environment.RunningInstance(hostsim::kBuiltInClassID);
  if (!app) app = environment.StartInstance(hostsim::BuiltInInstall());
  return app;
}

// The entry of the built-in installation in the discovered list; -1 (automatic) when absent.
int BuiltInIndex(const std::vector<TIllustratorInstall>& Installs) {
  for (std::size_t i = 0; i < Installs.size(); ++i)
    if (Installs[i].ClassID == hostsim::kBuiltInClassID) return static_cast<int>(i);
  return -1;
}

// The COM apartment of the calling thread for the lifetime of the object.
class TApartment {
 public:
  TApartment() : FCom(*platform::CurrentPlatform().Com) {
    const std::int32_t result = FCom.InitializeApartment();
    // Negative results are failures. Throwing from the constructor means the destructor does not
    // run, so a failed initialisation is not paired with an Uninitialize; zero and positive
    // results are.
    if (result < 0) throw platform::EOleSysError(FCom.ErrorText(result), result);
  }
  ~TApartment() { FCom.Uninitialize(); }
  TApartment(const TApartment&) = delete;
  TApartment& operator=(const TApartment&) = delete;

 private:
  platform::IComRuntime& FCom;
};

// Closes the document a command opened, so that the shared simulated application does not
// keep it (the command may run more than once in a process).
class TOpenDocument {
 public:
  // Must be constructed before the drawing is opened, because the count taken here is the mark the
  // destructor compares with. If opening fails before a document appears, the counts match and
  // nothing is closed.
  explicit TOpenDocument(hostsim::TSimulatedIllustrator& App) : FApp(App), FCount(App.DocumentsCount()) {}
  ~TOpenDocument() {
    if (FApp.DocumentsCount() <= FCount) return;
    try {
      // Closes the active document without saving; by then a successful run has written its file
      // through TOpenedDrawing::Save.
      FApp.RunFixtureScript("app.activeDocument.close(SaveOptions.DONOTSAVECHANGES);");
    } catch (const std::exception&) {
      // Nothing depends on the document any more; a failed close only leaves it open.
    }
  }
  TOpenDocument(const TOpenDocument&) = delete;
  TOpenDocument& operator=(const TOpenDocument&) = delete;

 private:
  hostsim::TSimulatedIllustrator& FApp;
  std::int32_t FCount;
};

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point Start) {
  return std::chrono::duration<double>(TClock::now() - Start).count();
}

// The improvement phase's progress: on a terminal one line redrawn in place, otherwise a plain
// line whenever the best layout has changed, at most one a second.
class TImproveProgress {
 public:
  TImproveProgress(std::ostream& Out, bool Live) : FOut(Out), FLive(Live) {}

  void Show(const TNestImproveStatus& Status) {
    const std::string text = "Yerleşim iyileştiriliyor" + std::string(kEllipsis) + " " +
                             Decimal(Status.ElapsedSeconds, 1) + " / " + Decimal(Status.TimeLimitSeconds, 0) + " sn" +
                             kMiddleDot + std::to_string(Status.Placed) + " / " + std::to_string(Status.Total) +
                             " parça" + kMiddleDot + "Kullanım " + Decimal(Status.UsagePercent, 1) + "%" +
                             kMiddleDot + "boy " + Decimal(Status.LengthMM, 1) + " mm";
    if (FLive) {
      // The carriage return goes back to the start of the line and the text is written over the
      // old one. The three trailing blanks cover the remains of a previous text up to three
      // characters longer.
      FOut << "\r" << text << "   " << std::flush;
      FShown = true;
    } else if ((Status.Placed != FLastPlaced || Status.LengthMM != FLastLength) &&
               Status.ElapsedSeconds - FLastLine >= 1) {
      FOut << text << "\n";
      FLastPlaced = Status.Placed;
      FLastLength = Status.LengthMM;
      FLastLine = Status.ElapsedSeconds;
    }
  }

  // Ends the redrawn line so that the next output starts on a fresh one. Does nothing when no such
  // line was shown, and a second call has no effect.
  void Finish() {
    if (FShown) FOut << "\n";
    FShown = false;
  }

 private:
  std::ostream& FOut;
  bool FLive;
  bool FShown = false;
  std::int32_t FLastPlaced = -1;
  double FLastLength = -1;
  double FLastLine = -1;
};

// A drawing file opened in the simulated Illustrator: what the opening left out or assumed,
// and how the document is written back.
struct TOpenedDrawing {
  std::vector<std::string> Skipped;
  std::vector<std::string> Notes;
  std::function<void(const std::string& Path)> Save;
};

// Opens the file by its extension: .dxf goes to the DXF reader, anything else is read as SVG.
// Opening also makes the selection that ReadSelection later picks up. JoinTolerance matters for
// DXF only.
TOpenedDrawing OpenDrawing(const std::shared_ptr<hostsim::TSimulatedIllustrator>& App, const std::string& Path,
                           const formats::TSvgSelection& Selection, double JoinTolerance) {
  TOpenedDrawing opened;
  if (IsDxfPath(Path)) {
    formats::TDxfOpenOptions options;
    options.Read.JoinToleranceMM = JoinTolerance;
    // DXF can be selected by layer or as a whole, not by id. This is found while the job runs, so
    // it ends with exit code 1 and not with the usage text.
    if (Selection.Kind == formats::TSvgSelection::skIds)
      throw formats::EDxfError("DXF dosyalarında kimlikle seçim yok; --select all veya --select layer=AD kullanın.");
    options.SelectAll = Selection.Kind == formats::TSvgSelection::skAll;
    if (Selection.Kind == formats::TSvgSelection::skLayer) options.Layers = Selection.Names;
    const std::shared_ptr<const formats::TDxfSource> source = formats::OpenDxfFile(*App, Path, options);
    opened.Skipped = formats::DxfSkippedItems(*source);
    if (formats::DxfUnitsAssumed(*source))
      opened.Notes.push_back("DXF biriminde ($INSUNITS) bilgi yok; milimetre kabul edildi.");
    // The function holds its own references to the application and the source, so it can be called
    // long after OpenDrawing has returned, as the window does.
    opened.Save = [App, source](const std::string& Output) { formats::SaveDxfFile(*App, *source, Output); };
  } else {
    const std::shared_ptr<const formats::TSvgSource> source = formats::OpenSvgFile(*App, Path, Selection);
    opened.Skipped = formats::SvgSkippedItems(*source);
    opened.Save = [App, source](const std::string& Output) { formats::SaveSvgFile(*App, *source, Output); };
  }
  return opened;
}

// Carries out the whole job and returns 0; a failing step leaves by exception and the later steps
// do not run. The order of the local objects counts, because they are destroyed in reverse.
int RunJob(const TNestOptions& Options, std::ostream& Out) {
  const std::shared_ptr<hostsim::TSimulatedIllustrator> app = BuiltInApplication();
  // Declared before the apartment and the connection, so the document is closed after both are
  // gone, and also when a later step throws.
  TOpenDocument opened(*app);

  auto start = TClock::now();
  const TOpenedDrawing drawing = OpenDrawing(app, Options.Input, Options.Selection, Options.JoinTolerance);
  const double import_seconds = SecondsSince(start);
  for (const std::string& note : drawing.Notes) Out << note << "\n";
  for (const std::string& skipped : drawing.Skipped) Out << "Seçilmedi: " << DisplayText(skipped) << "\n";

  // Must come before document, so that the connection is released while the apartment still
  // exists.
  TApartment apartment;
  std::string version;
  const std::vector<TIllustratorInstall> installs = DiscoverIllustrator();
  // The index picks the built-in installation out of the discovered list, so the job connects to
  // the application that holds the opened drawing even when other installations are listed.
  TIllustratorDocument document(ConnectPreferredIllustrator(installs, BuiltInIndex(installs), false, version));
  Out << "Illustrator " << document.Probe() << " bağlı." << std::endl;

  // Restarted after connecting, so the reading time does not include the connection.
  start = TClock::now();
  std::string document_name;
  const std::vector<TNestPart> parts =
      document.ReadSelection(Options.Settings.FlattenTolerance, {}, document_name, Options.CarryOpen);
  const double read_seconds = SecondsSince(start);
  Out << document_name << kMiddleDot << parts.size() << " parça okundu." << std::endl;
  for (const TNestPart& part : parts) {
    if (const std::string line = CorrectionLine(part); !line.empty()) Out << line << "\n";
  }

  start = TClock::now();
  Out << "Tohum: " << Options.Job.Seed << std::endl;
  // A copy, because Options is const and the progress callback has to be added. The callback
  // refers to the local progress object, which outlives the call to CalculateNest.
  TNestJobOptions job = Options.Job;
  TImproveProgress progress(Out, Options.LiveProgress);
  job.OnImproveStatus = [&](const TNestImproveStatus& Status) { progress.Show(Status); };
  const TNestResult layout = CalculateNest(parts, Options.Settings, job, {}, {}, [&](TNestPhase Phase) {
    Out << PhaseNames[Phase] << kEllipsis << std::endl;
  });
  // Needed before the next line of output, which would otherwise continue the redrawn progress
  // line.
  progress.Finish();
  const double nest_seconds = SecondsSince(start);
  // The parts left out, as the window marks them in its list; a long list is cut short.
  constexpr std::size_t kListedUnplaced = 10;
  for (std::size_t i = 0; i < layout.Unplaced.size() && i < kListedUnplaced; ++i) {
    // Indices count from 0 and are printed from 1. With 13 parts left out, ten are listed here and
    // the line after the loop reports the other 3.
    const std::int32_t index = layout.Unplaced[i];
    if (index >= 0 && static_cast<std::size_t>(index) < parts.size())
      Out << index + 1 << ". " << parts[index].Name << " (yerleşmedi)\n";
  }
  if (layout.Unplaced.size() > kListedUnplaced)
    Out << kEllipsis << " ve " << layout.Unplaced.size() - kListedUnplaced << " parça daha yerleşmedi.\n";
  Out << layout.Placements.size() << " / " << layout.TotalCount << " parça" << kMiddleDot << "Kullanım "
      << Decimal(layout.UsagePercent, 1) << "%" << kMiddleDot << "boy " << Decimal(UsedHeight(layout), 1) << " mm"
      << kMiddleDot << Decimal(layout.ElapsedSeconds, 1) << " sn";
  if (const std::string note = ImprovementNote(layout.Improvement); !note.empty()) Out << kMiddleDot << note;
  Out << std::endl;

  start = TClock::now();
  // Puts the layout into the open document. It has to precede Save, which writes the file from
  // that document.
  const std::string receipt = document.ExportNest(layout);
  const double export_seconds = SecondsSince(start);
  Out << "Aktarıldı" << kMiddleDot << receipt << "\n";

  start = TClock::now();
  drawing.Save(Options.Output);
  const double write_seconds = SecondsSince(start);
  Out << "Kaydedildi: " << Options.Output << std::endl;

  if (!Options.Preview.empty()) {
    // Drawn from the layout, not from the saved file. If this throws, the command returns 1
    // although the result file has been written.
    WritePreviewImage(layout, Options.Preview);
    Out << "Önizleme: " << Options.Preview << "\n";
  }
  // Connecting to the application and writing the preview are not part of any of these figures, so
  // they do not add up to the full running time.
  if (Options.Timings) {
    Out << "Süreler: içe aktarma " << Decimal(import_seconds, 3) << " sn" << kMiddleDot << "okuma "
        << Decimal(read_seconds, 3) << " sn" << kMiddleDot << "yerleşim " << Decimal(nest_seconds, 3) << " sn"
        << kMiddleDot << "aktarma " << Decimal(export_seconds, 3) << " sn" << kMiddleDot << "yazma "
        << Decimal(write_seconds, 3) << " sn\n";
  }
  Out.flush();
  return 0;
}

}  // namespace

std::string NestUsage() {
  // The sheet and nesting defaults are filled in from here and follow DefaultNestSettings. The
  // others (join tolerance, seed, threads) are typed into the text, so changing them means editing
  // it too.
  const TNestSettings d = DefaultNestSettings();
  return "Kullanım: lumar nest GİRDİ.svg|GİRDİ.dxf [seçenekler]\n"
         "SVG veya DXF dosyasındaki kapalı şekilleri bir levhaya yerleştirir ve sonucu yeni bir katman\n"
         "olarak yazar.\n"
         "  -o, --output ÇIKTI       sonuç dosyası (varsayılan: GİRDİ.nested.svg / GİRDİ.nested.dxf;\n"
         "                           girdi ancak burada adı verilirse değiştirilir)\n"
         "  --width MM               levha eni (varsayılan " + Default(d.SheetWidth) + ")\n"
         "  --height MM              levha boyu (varsayılan " + Default(d.SheetHeight) + ")\n"
         "  --gap MM                 parça aralığı (varsayılan " + Default(d.Clearance) + ")\n"
         "  --border MM              kenar boşluğu (varsayılan " + Default(d.BorderGap) + ")\n"
         "  --rotation DERECE        dönüş adımı; 360 döndürmez (varsayılan " + Default(d.RotationStep) + ")\n"
         "  --seconds SN             süre sınırı (varsayılan " + Default(d.TimeLimitSeconds) + ")\n"
         "  --tolerance MM           eğri düzleştirme toleransı (varsayılan " + Default(d.FlattenTolerance) + ")\n"
         "  --no-holes               parçaları başka parçaların deliklerine yerleştirme\n"
         "  --join-tolerance MM      DXF: uçları bu kadar yakın çizgi ve yayları kapalı şekle\n"
         "                           birleştir (varsayılan 0.01)\n"
         "  --select all|layer=AD|id=KİMLİK,…\n"
         "                           okunacak nesneler (varsayılan: görünür, kilitsiz katmanların üst\n"
         "                           düzey nesneleri; gizli, kilitli, açık ve desteklenmeyen nesneler hariç)\n"
         "  --carry-open             açık yolları ve metinleri parçayla taşı: seçili bir grubun içindeki\n"
         "                           açık yollar ve metinler grubun kopyasıyla gider, parçanın dış hattı\n"
         "                           grubun kapalı yollarından alınır\n"
         "  --preview ÇIKTI.png      yerleşimin önizlemesini PNG olarak yaz\n"
         "  --no-improve             hızlı yerleşimlerden sonra kalan süreyi iyileştirmeye harcama\n"
         "  --seed N                 iyileştirmenin rastgele seçimlerinin tohumu (varsayılan 1)\n"
         "  --iterations N           iyileştirme en çok N tur sürsün (aynı tohumla her makinede aynı\n"
         "                           yerleşim; süre sınırı yine geçerli)\n"
         "  --threads N              iyileştirmenin iş parçacığı sayısı (varsayılan: işlemci sayısı,\n"
         "                           en çok 2; sonuç aynı kalır)\n"
         "  --timings                adımların sürelerini yaz\n"
         "  -h, --help               bu metni göster\n"
         "Çıkış kodu: 0 başarı, 1 hata, 2 hatalı argüman.\n";
}

// Builds the name used when no output is given: "a.svg" becomes "a.nested.svg" and "A.DXF" becomes
// "A.nested.dxf". A name with neither extension keeps all of its text: "plan" becomes
// "plan.nested.svg". The result is longer than the input name, so it differs from it.
std::string DefaultNestedPath(const std::string& Input) {
  std::string base = Input;
  if (IsDxfPath(base)) return base.substr(0, base.size() - 4) + ".nested.dxf";
  if (IsSvgPath(base)) base.resize(base.size() - 4);
  return base + ".nested.svg";
}

namespace {

// Compares the last four characters without regard to case, so Extension must be four characters
// long, in lower case, with its point. At least one character has to come before it: ".svg" alone
// does not count.
bool HasExtension(const std::string& Argument, const char* Extension) {
  if (Argument.size() < 5) return false;
  std::string tail = Argument.substr(Argument.size() - 4);
  // Taken as unsigned char because std::tolower is undefined for negative values, which the bytes
  // of UTF-8 text can be where char is signed.
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char Ch) { return std::tolower(Ch); });
  return tail == Extension;
}

}  // namespace

bool IsSvgPath(const std::string& Argument) { return HasExtension(Argument, ".svg"); }
bool IsDxfPath(const std::string& Argument) { return HasExtension(Argument, ".dxf"); }

// Returns the exit code promised in the usage text: 2 when the arguments cannot be used, 1 when
// the job fails, 0 on success or help. Results go to Out, and error messages to Err.
int RunNestCommand(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err, bool LiveProgress) {
  TNestOptions options;
  try {
    options = ParseArguments(Args);
    // Set after the assignment, which replaces the whole structure.
    options.LiveProgress = LiveProgress;
  } catch (const EUsageError& error) {
    Err << "lumar nest: " << error.what() << "\n\n" << NestUsage();
    return 2;
  }
  if (options.Help) {
    Out << NestUsage();
    return 0;
  }
  try {
    return RunJob(options, Out);
  } catch (const std::exception& error) {
    // Flushed first so that the lines already printed appear before the error when both streams go
    // to the same place.
    Out.flush();
    Err << "lumar nest: " << DisplayText(FailureText(error)) << "\n";
    return 1;
  }
}

int RunNestCommand(const std::vector<std::string>& Args) {
  // The redrawn progress line is used only on a terminal; in a file or a pipe its carriage returns
  // would pile up as one long line.
  return RunNestCommand(Args, std::cout, std::cerr, StandardOutputIsTerminal());
}

std::function<std::string(const std::string& Status)> OpenDrawingForWindow(const std::string& Path) {
  return OpenDrawingForWindow(Path, BuiltInApplication());
}

// Opens the drawing at once and returns a function that fits TLumarSession::AfterExport. Opening
// errors are thrown to the caller. Nothing here closes the document, as the window still has to
// read it and export into it.
std::function<std::string(const std::string& Status)> OpenDrawingForWindow(
    const std::string& Path, std::shared_ptr<hostsim::TSimulatedIllustrator> App) {
  const TOpenedDrawing drawing = OpenDrawing(App, Path, {}, formats::TDxfReadOptions{}.JoinToleranceMM);
  const std::string output = DefaultNestedPath(Path);
  // Captures copies, so it depends on nothing local to this call. Calling it again after another
  // export writes to the same output path.
  return [drawing, output](const std::string& Status) {
    try {
      drawing.Save(output);
      return Status + kMiddleDot + "Kaydedildi: " + output;
    } catch (const std::exception& error) {
      // A failed save is added to the status text and not thrown, so the user still sees that the
      // export itself succeeded.
      return Status + kMiddleDot + error.what();
    }
  };
}

}  // namespace lumar
