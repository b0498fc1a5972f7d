// The Python module's native part, kelvaro._kelvaro: pictures from NumPy buffers, files or bytes
// read without the GIL, each result handed over as a dict together with its --json line.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/joined_text.h"
#include "cli/json_writer.h"
#include "cli/macro_join.h"
#include "kelvaro/kelvaro.h"
#include "kelvaro/picture_file.h"
#include "kelvaro/version.h"

namespace py = pybind11;

namespace kelvaro::python {

namespace {

// Stops a read when the caller's cancel answers true; a timeout is the library's own time limit.
// Polled on the reading thread without the GIL, which it takes only to ask Python.
class Stopper {
 public:
  // An object with `is_set` is polled through that method, even if it is callable itself. Without
  // a timeout `timeLimit_` keeps its zero, which the library reads as no limit.
  Stopper(py::object cancel, std::optional<double> timeout) : cancel_(std::move(cancel)) {
    if (!cancel_.is_none()) {
      if (py::hasattr(cancel_, "is_set")) {
        cancel_ = cancel_.attr("is_set");
      } else if (!PyCallable_Check(cancel_.ptr())) {
        throw py::type_error("cancel must be a callable or a threading.Event");
      }
    }
    if (timeout) {
      // Written as a negated comparison so that NaN, which compares false with everything, is
      // refused along with negative numbers.
      if (!(*timeout >= 0)) throw py::value_error("timeout must be a number of seconds, 0 or more");
      // Whole milliseconds, at least one (the library reads a limit of zero as none); a timeout of
      // zero leaves no time to read at all.
      noTimeLeft_ = *timeout == 0;
      // The cap keeps an infinite or huge timeout within what `llround` can return. A timeout of
      // 2.5 gives 2500 ms; 0.0004 rounds to 0 ms and is raised to 1, so it does not turn into no
      // limit.
      const double ms = std::min(*timeout * 1000.0, 1e15);
      timeLimit_ = std::chrono::milliseconds(std::max<long long>(1, std::llround(ms)));
    }
  }

  // The callback captures `this`, so the stopper must stay in place until the read has ended.
  // Without a cancel object `options.cancel` is left empty, and the reading thread never has to
  // take the GIL for a poll.
  void Attach(ReadOptions& options) {
    options.timeLimit = timeLimit_;
    if (!cancel_.is_none()) options.cancel = [this] { return Stop(); };
  }

  bool NoTimeLeft() const { return noTimeLeft_; }

  // After the read, with the GIL held: the exception the cancel callable raised, if any.
  void RethrowCallbackError() {
    if (failure_) {
      // Moved to a local and cleared first, so the stopper no longer holds the exception once it
      // is on its way to Python.
      py::error_already_set failure = std::move(*failure_);
      failure_.reset();
      throw failure;
    }
  }

 private:
  bool Stop() {
    // `Read` gave the GIL up for the whole read, so each poll must take it back before touching
    // `cancel_`.
    py::gil_scoped_acquire gil;
    try {
      // `py::bool_` applies Python's own truth test: None or 0 lets the read go on, a non-empty
      // string stops it. An error raised by that test lands in the same catch as one from the
      // call.
      return py::cast<bool>(py::bool_(cancel_()));
    } catch (py::error_already_set& failure) {
      // The exception is kept rather than thrown through the library's reading code. Answering
      // true ends the read, and `RethrowCallbackError` raises it afterwards on the caller's side.
      failure_.emplace(std::move(failure));
      return true;
    }
  }

  py::object cancel_;
  std::chrono::milliseconds timeLimit_{0};
  bool noTimeLeft_ = false;
  std::optional<py::error_already_set> failure_;
};

// Payloads may hold arbitrary bytes, zeros included, so they are copied with an explicit length
// and not decoded as text.
py::bytes Bytes(const std::vector<std::uint8_t>& bytes) {
  return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

template <typename T>
py::object Optional(const std::optional<T>& value) {
  return value ? py::cast(*value) : py::none();
}

// The symbol's --json object, exactly as kelvaro-cli writes it.
std::string SymbolJson(const ReadResult& result) {
  // Wraps the one result in a picture and cuts its object out of the line: from `"symbols":[{X}]}`
  // it keeps `{X}`. The search for the end runs from the back, so a `]}` nested inside the symbol
  // does not cut it short. This relies on `PictureJson` writing the symbols array last; a change
  // there must be matched here.
  cli::PictureRead read;
  read.loaded = true;
  read.results = {result};
  const std::string line = cli::PictureJson(read);
  const std::string start = "\"symbols\":[";
  const std::size_t begin = line.find(start) + start.size();
  return line.substr(begin, line.rfind("]}") - begin);
}

// Needs the GIL. Every key is set whatever the status, with None for what is absent, so Python
// code can index without checking. `Join` reads the "macro" dict back by the same key names, so a
// key renamed here must be renamed there too.
py::dict ResultDict(const ReadResult& r) {
  py::dict d;
  d["status"] = cli::StatusName(r.status);
  d["payload"] = Bytes(r.payload);
  d["text"] = Optional(r.text);
  d["result_text"] = r.resultText;
  py::list blocks;
  for (const ContentBlock& block : r.blocks) {
    blocks.append(py::make_tuple(cli::ModeName(block.mode), Bytes(block.bytes)));
  }
  d["blocks"] = blocks;
  py::list ecis;
  for (const EciDesignator& eci : r.ecis) ecis.append(py::make_tuple(eci.designator, eci.position));
  d["ecis"] = ecis;
  if (r.macro) {
    const MacroSegment& m = *r.macro;
    py::dict macro;
    macro["segment_index"] = m.segmentIndex;
    macro["file_id"] = py::tuple(py::cast(m.fileId));
    macro["file_id_text"] = m.fileIdText;
    macro["segment_count"] = Optional(m.segmentCount);
    macro["file_name"] = Optional(m.fileName);
    macro["time_stamp"] = Optional(m.timeStamp);
    macro["sender"] = Optional(m.sender);
    macro["addressee"] = Optional(m.addressee);
    macro["file_size"] = Optional(m.fileSize);
    macro["checksum"] = Optional(m.checksum);
    macro["last_segment"] = m.lastSegment;
    d["macro"] = macro;
  } else {
    d["macro"] = py::none();
  }
  py::list corners;
  for (const Point& p : r.corners) corners.append(py::make_tuple(p.x, p.y));
  d["corners"] = py::tuple(corners);
  d["rows"] = r.rows;
  d["columns"] = r.columns;
  d["level"] = r.ecLevel;
  d["errors_corrected"] = r.errorsCorrected;
  d["erasures_corrected"] = r.erasuresCorrected;
  d["attempt"] = r.attempt;
  d["extended_attempt"] = r.extendedAttempt;
  d["threshold"] = r.threshold;
  d["turn"] = r.turn;
  d["mirrored"] = r.mirrored;
  d["compact"] = r.compact;
  // Both branches are wrapped in `py::object` because the conditional operator needs one common
  // type.
  d["error"] = r.error.empty() ? py::object(py::none()) : py::object(py::str(r.error));
  d["json"] = r.status == ReadStatus::kRead ? py::object(py::str(SymbolJson(r))) : py::none();
  return d;
}

// The default effort serves `BatchRead`, which takes no effort argument of its own.
ReadOptions Options(bool exact, std::int32_t maxSymbols, double effort = 1.0) {
  ReadOptions options;
  options.exact = exact;
  options.maxSymbols = maxSymbols;
  options.effort = effort;
  return options;
}

// Reads without the GIL; the caller keeps alive what the view points into.
py::list Read(const PictureView& view, ReadOptions options, Stopper& stopper) {
  // `options` is this call's own copy, so the callback tied to this stopper does not reach the
  // caller's object.
  stopper.Attach(options);
  std::vector<ReadResult> results;
  // A timeout of zero answers with a single timed-out result; neither the picture nor the cancel
  // callable is touched.
  if (stopper.NoTimeLeft()) {
    results.emplace_back().status = ReadStatus::kTimedOut;
  } else {
    // The release ends with this block: rethrowing the callback's error and building the dicts
    // below both need the GIL again.
    py::gil_scoped_release released;
    results = ReadBarcodes(view, options);
  }
  // Comes before the results are converted, so an exception from the callable reaches the caller
  // instead of a list that only says the read was cancelled.
  stopper.RethrowCallbackError();
  py::list list;
  for (const ReadResult& r : results) list.append(ResultDict(r));
  return list;
}

py::list ReadPixels(const py::array& image, bool exact, std::int32_t maxSymbols, py::object cancel,
                    std::optional<double> timeout, double effort) {
  Stopper stopper(std::move(cancel), timeout);
  // Nothing is converted: bool and int8 arrays also have one-byte items, but their kind is not
  // 'u', so they are refused.
  if (!py::isinstance<py::array_t<std::uint8_t>>(image) || image.dtype().kind() != 'u' ||
      image.itemsize() != 1) {
    throw py::type_error("the image must hold uint8 values");
  }
  PixelFormat format = PixelFormat::kGrey8;
  std::int32_t channels = 1;
  // The number of dimensions decides first: a 2-D array of shape H x 3 is a grey picture three
  // pixels wide, not a row of RGB values.
  if (image.ndim() == 3 && (image.shape(2) == 3 || image.shape(2) == 4)) {
    channels = static_cast<std::int32_t>(image.shape(2));
    format = channels == 3 ? PixelFormat::kRgb : PixelFormat::kRgba;
  } else if (image.ndim() != 2 && !(image.ndim() == 3 && image.shape(2) == 1)) {
    throw py::value_error("the image must be H x W (grey), H x W x 3 (RGB) or H x W x 4 (RGBA)");
  }
  if (image.shape(0) < 1 || image.shape(1) < 1) throw py::value_error("the image has no pixels");
  // The view below holds width and height as 32-bit numbers, so larger shapes must be refused
  // before the casts.
  if (image.shape(0) > INT32_MAX || image.shape(1) > INT32_MAX) {
    throw py::value_error("the image is too large");
  }
  // Rows may lie anywhere (padded, reversed); the pixels of a row must follow each other.
  py::array pixels = image;
  // Strides count bytes. An RGB array is packed when its pixels are 3 apart and its channels 1
  // apart; `image[:, ::2]` has pixels 6 apart and is copied, while `image[::-1]` only has a
  // negative row stride and is read in place.
  const bool packed = image.strides(1) == channels && (image.ndim() == 2 || image.strides(2) == 1);
  if (!packed) pixels = py::module_::import("numpy").attr("ascontiguousarray")(image);
  // The view borrows its memory from `pixels`, the caller's array or the copy, which therefore has
  // to live until `Read` returns.
  const PictureView view{static_cast<const std::uint8_t*>(pixels.data()),
                         static_cast<std::int32_t>(pixels.shape(1)),
                         static_cast<std::int32_t>(pixels.shape(0)), pixels.strides(0), format};
  return Read(view, Options(exact, maxSymbols, effort), stopper);
}

// Takes the load by value, so the picture behind the view lives until the read ends. Loading is
// already over when the stopper is built: the timeout covers only the reading, and cancel is not
// polled while a file loads.
py::list ReadLoaded(PictureLoad loaded, bool exact, std::int32_t maxSymbols, py::object cancel,
                    std::optional<double> timeout, double effort, const py::object& pictureError) {
  Stopper stopper(std::move(cancel), timeout);
  if (!loaded) {
    // Raises the exception type handed in from Python with the loader's text: the error is set
    // through the C API, and `error_already_set` then picks it up and carries it out.
    PyErr_SetObject(pictureError.ptr(), py::str(loaded.failure).ptr());
    throw py::error_already_set();
  }
  return Read(loaded.picture.view(), Options(exact, maxSymbols, effort), stopper);
}

PictureLoad LoadFile(const std::string& path) {
  // `path` is already a C++ string, so no Python object is used while the GIL is released.
  py::gil_scoped_release released;
  return LoadPictureFile(path);
}

// The span points into the bytes object without a copy and is valid only as long as that object
// lives. Needs the GIL.
std::span<const std::uint8_t> BytesOf(const py::bytes& contents) {
  char* data = nullptr;
  Py_ssize_t size = 0;
  if (PyBytes_AsStringAndSize(contents.ptr(), &data, &size) != 0) throw py::error_already_set();
  return {reinterpret_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size)};
}

// The bytes object stays alive with the caller's reference while the GIL is released.
PictureLoad LoadBytes(const py::bytes& contents) {
  // Taken before the release, since it calls the Python C API.
  const std::span<const std::uint8_t> data = BytesOf(contents);
  py::gil_scoped_release released;
  return LoadPictureMemory(data);
}

// One picture as kelvaro-cli --json writes it, and its Macro segments for a join: the worker's
// side of the batch. `contents` None reads the file by its name, else the bytes given.
py::tuple BatchRead(const std::string& file, const py::object& contents, bool exact,
                    std::int32_t maxSymbols) {
  // Returns (JSON line, status, failure text, segments), with status 0 for a symbol read, 1 for
  // none read and 2 for a picture that failed. Exceptions during loading and reading become this
  // picture's failure, so one bad picture need not end a batch.
  cli::PictureRead read;
  read.file = file;
  {
    const bool given = !contents.is_none();
    // The temporary `py::bytes` refers to the same object as `contents`, so the span outlives it.
    const std::span<const std::uint8_t> bytes =
        given ? BytesOf(contents.cast<py::bytes>()) : std::span<const std::uint8_t>();
    py::gil_scoped_release released;
    try {
      PictureLoad loaded = given ? LoadPictureMemory(bytes) : LoadPictureFile(file);
      if (!loaded) {
        read.failure = loaded.failure;
      } else {
        read.results = ReadBarcodes(loaded.picture.view(), Options(exact, maxSymbols));
        read.loaded = true;
        // `ReadBarcodes` returns at least one result, so `at(0)` is there. A picture it refuses is
        // reported like one that did not load, which gives status 2.
        if (read.results.at(0).status == ReadStatus::kPictureError) {
          read.loaded = false;
          read.failure = read.results.at(0).error;
        }
      }
    } catch (const std::bad_alloc&) {
      // Caught ahead of `std::exception`, its base, so that the message is this one and not the
      // library's `what()`. Results gathered so far are dropped.
      read.loaded = false;
      read.results.clear();
      read.failure = "not enough memory to recognize this picture";
    } catch (const std::exception& failure) {
      read.loaded = false;
      read.results.clear();
      read.failure = failure.what();
    }
  }
  py::list segments;
  int status = 2;
  if (read.loaded) {
    status = read.results.at(0).status == ReadStatus::kRead ? 0 : 1;
    for (const ReadResult& r : read.results) {
      if (r.status != ReadStatus::kRead) continue;
      py::list ecis;
      for (const EciDesignator& mark : r.ecis)
        ecis.append(py::make_tuple(mark.designator, mark.position));
      // `Join` takes these same three values with a source name in front. None marks a symbol
      // without Macro data; `Join` needs a dict there, so such entries must be left out of a join.
      segments.append(py::make_tuple(r.macro ? py::object(ResultDict(r)["macro"]) : py::none(),
                                     Bytes(r.payload), ecis));
    }
  }
  return py::make_tuple(cli::PictureJson(read), status, read.failure, segments);
}

// The line of a picture that could not be read, as kelvaro-cli writes a refused one.
std::string BatchFailure(const std::string& file, const std::string& reason) {
  cli::PictureRead read;
  read.file = file;
  read.failure = reason;
  return cli::PictureJson(read);
}

// The key itself must be present, as a missing one raises KeyError; a value of None becomes an
// empty optional.
std::optional<std::int64_t> OptionalInt(const py::dict& d, const char* key) {
  const py::object value = d[key];
  return value.is_none() ? std::nullopt : std::optional<std::int64_t>(value.cast<std::int64_t>());
}

std::optional<std::string> OptionalText(const py::dict& d, const char* key) {
  const py::object value = d[key];
  return value.is_none() ? std::nullopt : std::optional<std::string>(value.cast<std::string>());
}

// [(source, macro dict, payload, [(designator, position)])] → [(file id, payload, failure, JSON
// line)], as kelvaro-cli --join and --join --json put them.
py::list Join(const std::vector<py::tuple>& given) {
  // All segments are gathered before any joining, so the parts of one file may come from different
  // pictures.
  std::vector<cli::Segment> segments;
  for (const py::tuple& t : given) {
    const py::dict m = t[1].cast<py::dict>();
    cli::Segment s;
    s.source = t[0].cast<std::string>();
    s.macro.segmentIndex = m["segment_index"].cast<std::int32_t>();
    s.macro.fileId = m["file_id"].cast<std::vector<std::int32_t>>();
    s.macro.fileIdText = m["file_id_text"].cast<std::string>();
    s.macro.segmentCount = OptionalInt(m, "segment_count");
    s.macro.fileName = OptionalText(m, "file_name");
    s.macro.timeStamp = OptionalInt(m, "time_stamp");
    s.macro.sender = OptionalText(m, "sender");
    s.macro.addressee = OptionalText(m, "addressee");
    s.macro.fileSize = OptionalInt(m, "file_size");
    if (const auto checksum = OptionalInt(m, "checksum")) {
      s.macro.checksum = static_cast<std::int32_t>(*checksum);
    }
    s.macro.lastSegment = m["last_segment"].cast<bool>();
    // A bytes object is taken over byte for byte, without decoding.
    const std::string payload = t[2].cast<std::string>();
    s.payload.assign(payload.begin(), payload.end());
    // The designators may be left out: a tuple of three joins with an empty list.
    if (t.size() > 3) {
      for (const auto& [designator, position] :
           t[3].cast<std::vector<std::pair<std::int32_t, std::size_t>>>()) {
        s.ecis.push_back({designator, position});
      }
    }
    segments.push_back(std::move(s));
  }
  py::list files;
  for (const cli::JoinedFile& file : cli::JoinSegments(segments)) {
    // Every file `JoinSegments` returns gets a tuple, with its failure text beside the payload, so
    // the caller must look at the failure before using the bytes.
    files.append(py::make_tuple(cli::ShownFileId(file.fileIdText), Bytes(file.payload),
                                file.failure, cli::JoinedFileJson(file, cli::JoinedText(file))));
  }
  return files;
}

}  // namespace

}  // namespace kelvaro::python

PYBIND11_MODULE(_kelvaro, m) {
  using namespace kelvaro::python;
  m.doc() = "Native part of the kelvaro module; use the functions of kelvaro itself.";
  m.attr("version") = KELVARO_VERSION_STRING;
  // No argument has a default here, so the Python side must pass each one, with None for no cancel
  // or no timeout.
  m.def("read_pixels", &ReadPixels, py::arg("image"), py::arg("exact"), py::arg("max_symbols"),
        py::arg("cancel"), py::arg("timeout"), py::arg("effort"));
  m.def(
      "read_file",
      [](const std::string& path, bool exact, std::int32_t maxSymbols, py::object cancel,
         std::optional<double> timeout, double effort, py::object pictureError) {
        return ReadLoaded(LoadFile(path), exact, maxSymbols, std::move(cancel), timeout, effort,
                          pictureError);
      },
      py::arg("path"), py::arg("exact"), py::arg("max_symbols"), py::arg("cancel"),
      py::arg("timeout"), py::arg("effort"), py::arg("picture_error"));
  m.def(
      "read_bytes",
      [](const py::bytes& contents, bool exact, std::int32_t maxSymbols, py::object cancel,
         std::optional<double> timeout, double effort, py::object pictureError) {
        return ReadLoaded(LoadBytes(contents), exact, maxSymbols, std::move(cancel), timeout,
                          effort, pictureError);
      },
      py::arg("contents"), py::arg("exact"), py::arg("max_symbols"), py::arg("cancel"),
      py::arg("timeout"), py::arg("effort"), py::arg("picture_error"));
  m.def("batch_read", &BatchRead, py::arg("file"), py::arg("contents"), py::arg("exact"),
        py::arg("max_symbols"));
  m.def("batch_failure", &BatchFailure, py::arg("file"), py::arg("reason"));
  m.def("join", &Join, py::arg("segments"));
}
