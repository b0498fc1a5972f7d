"""Reads PDF417 barcodes from pictures: NumPy arrays, PIL images, picture files or their bytes.

    import kelvaro
    for result in kelvaro.read_file("boarding-pass.gif"):
        print(result.status, result.text)

Every read gives a list: the symbols read, each with status "read", or a single result whose
status says why there is none ("not found", "cancelled", "timed out"). A read releases the GIL,
so threads read at once.
"""
import json
import os
import threading

from . import _kelvaro

__all__ = ["read_barcodes", "read_file", "read_bytes", "Result", "Block", "Eci", "Macro",
           "PictureError", "__version__"]
__version__ = _kelvaro.version


class PictureError(ValueError):
    """A picture file that was refused: missing, empty, damaged, too large, not a picture."""

    def __init__(self, reason, path=None):
        super().__init__(f"{path}: {reason}" if path is not None else reason)
        self.reason = reason
        self.path = path


class Block:
    """One block of the content: mode "text", "byte" or "numeric", and its bytes."""
    __slots__ = ("mode", "data")

    def __init__(self, mode, data):
        self.mode = mode
        self.data = data

    def __eq__(self, other):
        return isinstance(other, Block) and (self.mode, self.data) == (other.mode, other.data)

    def __repr__(self):
        return f"Block({self.mode!r}, {self.data!r})"


class Eci:
    """An ECI designator and the payload offset it applies from."""
    __slots__ = ("designator", "position")

    def __init__(self, designator, position):
        self.designator = designator
        self.position = position

    def __eq__(self, other):
        return isinstance(other, Eci) and (self.designator, self.position) == (
            other.designator, other.position)

    def __repr__(self):
        return f"Eci({self.designator}, {self.position})"


class Macro:
    """A Macro PDF417 segment's control block; absent fields are None."""
    __slots__ = ("segment_index", "file_id", "segment_count", "file_name", "time_stamp", "sender",
                 "addressee", "file_size", "checksum", "last_segment")

    def __init__(self, **fields):
        for name in self.__slots__:
            setattr(self, name, fields[name])

    def __eq__(self, other):
        return isinstance(other, Macro) and all(
            getattr(self, n) == getattr(other, n) for n in self.__slots__)

    def __repr__(self):
        shown = ", ".join(f"{n}={getattr(self, n)!r}" for n in self.__slots__
                          if getattr(self, n) is not None)
        return f"Macro({shown})"


class Result:
    """One symbol read, or why there is none. Fields as the C++ ReadResult has them."""
    __slots__ = ("status", "payload", "text", "result_text", "blocks", "ecis", "macro", "corners",
                 "rows", "columns", "level", "errors_corrected", "erasures_corrected", "attempt",
                 "extended_attempt", "threshold", "turn", "mirrored", "compact", "error",
                 "document", "_json")

    def __init__(self, native):
        for name in self.__slots__:
            if name not in ("blocks", "ecis", "macro", "document", "_json"):
                setattr(self, name, native.get(name))
        self.blocks = [Block(*b) for b in native["blocks"]]
        self.ecis = [Eci(*e) for e in native["ecis"]]
        self.macro = Macro(**native["macro"]) if native["macro"] is not None else None
        self._json = native["json"]
        # A licence, ID card or boarding pass as its fields: the --json "document" object.
        self.document = json.loads(self._json)["document"] if self._json is not None else None

    def to_dict(self):
        """The symbol as kelvaro-cli --json gives it (payloadBase64, payloadHex, text, blocks,
        eci, macro, corners, rows, columns, level, corrected, attempt, threshold); None for a
        result that read nothing."""
        return json.loads(self._json) if self._json is not None else None

    def __repr__(self):
        if self.status != "read":
            return f"<kelvaro.Result {self.status}>"
        content = self.text if self.text is not None else self.payload
        if len(content) > 40:
            content = content[:37] + ("..." if isinstance(content, str) else b"...")
        return (f"<kelvaro.Result read {content!r} {self.rows}x{self.columns} level {self.level}"
                f" corrected {self.errors_corrected}+{self.erasures_corrected}"
                f"{' macro' if self.macro else ''}>")


def _results(native):
    return [Result(r) for r in native]


def _pixels(image):
    """The uint8 array behind a NumPy array or a PIL image."""
    import numpy
    if hasattr(image, "mode") and hasattr(image, "convert") and hasattr(image, "size"):
        if image.mode not in ("L", "RGB", "RGBA"):
            image = image.convert("RGBA" if "A" in image.mode or "transparency" in image.info
                                  else "RGB")
        if image.mode == "RGBA":  # transparent pixels on white, as the loader lays them
            from PIL import Image
            background = Image.new("RGBA", image.size, (255, 255, 255, 255))
            image = Image.alpha_composite(background, image).convert("RGB")
        return numpy.asarray(image)
    if not isinstance(image, numpy.ndarray):
        raise TypeError(f"expected a NumPy array or a PIL image, not {type(image).__name__}")
    return image


def _options(exact, max_symbols, cancel, timeout, effort):
    if max_symbols < 1:
        raise ValueError("max_symbols must be 1 or more")
    effort = 1.0 if effort is None else float(effort)
    if not 0 <= effort <= 1000:
        raise ValueError("effort must be a number from 0 to 1000")
    if cancel is not None and not (callable(cancel) or isinstance(cancel, threading.Event)):
        raise TypeError("cancel must be a callable or a threading.Event")
    return (bool(exact), int(max_symbols), cancel, None if timeout is None else float(timeout),
            effort)


def read_barcodes(image, *, exact=False, max_symbols=1, cancel=None, timeout=None, effort=None):
    """Reads the PDF417 symbols of a picture in memory.

    image: a NumPy uint8 array, H x W (grey), H x W x 3 (RGB) or H x W x 4 (RGBA, alpha not
    looked at), any strides (padded, sliced, negative), or a PIL image (any mode).
    exact: the twenty threshold attempts alone, without the extended search.
    max_symbols: above 1, every symbol of the picture, up to this many, in reading order.
    cancel: a callable answering True, or a threading.Event that is set, stops the read at its
    next attempt (status "cancelled"); timeout: seconds after which it stops (status "timed out");
    effort: scales the extended search's budget of work (0 to 1000, default 1).
    The array must not change while the read runs.
    """
    return _results(_kelvaro.read_pixels(_pixels(image), *_options(exact, max_symbols, cancel,
                                                                   timeout, effort)))


def read_file(path, *, exact=False, max_symbols=1, cancel=None, timeout=None, effort=None):
    """Loads a JPEG, bitmap, GIF or PNG file (told apart by content, turned upright as its EXIF
    tag says) and reads it as read_barcodes does. Raises PictureError with the reason when the
    file is refused."""
    name = os.fsdecode(path)
    try:  # as bytes, so that a name that is not UTF-8 reaches the file system as it is
        return _results(_kelvaro.read_file(os.fsencode(path),
                                           *_options(exact, max_symbols, cancel, timeout, effort),
                                           PictureError))
    except PictureError as refused:
        raise PictureError(refused.reason, name) from None


def read_bytes(contents, *, exact=False, max_symbols=1, cancel=None, timeout=None, effort=None):
    """Reads a picture file's contents already in memory (bytes); PictureError when refused."""
    return _results(_kelvaro.read_bytes(bytes(contents), *_options(exact, max_symbols, cancel,
                                                                    timeout, effort), PictureError))
