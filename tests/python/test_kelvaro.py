"""The kelvaro module as a Python program uses it: pictures drawn by the zint encoder in every
NumPy and PIL layout, corpus pictures against kelvaro-cli --json, refusals, cancelling, threads."""
import io
import json
import os
import shutil
import subprocess
import threading
from concurrent.futures import ThreadPoolExecutor

import numpy
import pytest
from PIL import Image

import kelvaro

SOURCE = os.environ["KELVARO_SOURCE_DIR"]
CLI = os.environ["KELVARO_CLI"]
RENDER = os.environ["KELVARO_ZINT_RENDER"]
CORPUS = os.path.join(SOURCE, "tests", "corpus")
SAMPLE = os.path.join(SOURCE, "samples", "boarding-pass.gif")
BOARDING_PASS = b"M1KELVARO/TEST        E1A2B3C LHRAMSKL 0123 350Y012A0001 100"


def draw(data, eci=0, columns=4, level=3, macro=None):
    """A grey H x W picture of one symbol from the zint encoder."""
    args = [RENDER, data.hex(), str(eci), str(columns), str(level)]
    if macro:
        args += [str(v) for v in macro]
    pgm = subprocess.run(args, check=True, capture_output=True).stdout
    return numpy.asarray(Image.open(io.BytesIO(pgm)))


def corpus_pictures(step):
    with open(os.path.join(CORPUS, "manifest.tsv")) as manifest:
        rows = [line.rstrip("\n").split("\t") for line in manifest][1:]
    return [(os.path.join(CORPUS, r[0]), bytes.fromhex(r[7])) for r in rows[::step]]


def test_sample_file_has_every_field():
    [r] = kelvaro.read_file(SAMPLE)
    assert r.status == "read"
    assert r.payload == BOARDING_PASS and r.text == BOARDING_PASS.decode()
    assert r.blocks == [kelvaro.Block("text", BOARDING_PASS)]
    assert r.ecis == [] and r.macro is None
    assert r.corners == ((0, 0), (547, 0), (547, 143), (0, 143))
    assert (r.rows, r.columns, r.level) == (12, 4, 2)
    assert (r.errors_corrected, r.erasures_corrected) == (0, 0)
    assert (r.attempt, r.extended_attempt, r.threshold) == (0, -1, 138)
    assert r.result_text.startswith("Text $$$M1KELVARO")
    assert (r.turn, r.mirrored, r.compact, r.error) == (0, False, False, None)
    assert r.document["kind"] == "bcbp"
    assert {"id": "253", "name": "Electronic ticket indicator", "value": "E", "leg": 0,
            "personal": False} in r.document["fields"]
    assert "12x4 level 2" in repr(r) and "M1KELVARO" in repr(r)
    cli = json.loads(subprocess.run([CLI, "--json", SAMPLE], capture_output=True).stdout)
    assert [r.to_dict()] == cli["symbols"]
    with open(SAMPLE, "rb") as f:
        assert kelvaro.read_bytes(f.read())[0].to_dict() == r.to_dict()
    assert kelvaro.read_file(os.fsencode(SAMPLE))[0].payload == r.payload


ROUND_TRIPS = [
    # (data, eci, columns, level, macro, expected text)
    (b"Kelvaro 0123456789 TEXT", 0, 3, 2, None, "Kelvaro 0123456789 TEXT"),
    (bytes(range(256)), 0, 8, 4, None, bytes(range(256)).decode("latin-1")),  # no ECI: 8859-1
    (b"12345678901234567890123456789012345678901234", 0, 4, 3, None,
     "12345678901234567890123456789012345678901234"),
    ("Grüße aus Zürich".encode(), 26, 4, 3, None, "Grüße aus Zürich"),
    ("Привет".encode(), 7, 4, 3, None, "Привет"),
    (b"segment two of three", 0, 4, 3, (2, 3, "042"), "segment two of three"),
]


@pytest.mark.parametrize("data,eci,columns,level,macro,text", ROUND_TRIPS)
def test_round_trips_through_zint(data, eci, columns, level, macro, text):
    [r] = kelvaro.read_barcodes(draw(data, eci, columns, level, macro))
    assert r.status == "read"
    assert r.columns == columns and r.level == level
    if eci:
        assert r.text == text and r.ecis == [kelvaro.Eci(eci, 0)]
    else:
        assert r.payload == data and r.text == text
    if macro:
        assert r.macro.segment_index == macro[0] - 1  # zint counts from 1
        assert r.macro.segment_count == macro[1] and r.macro.file_id == (42,)
        assert not r.macro.last_segment and r.macro.file_name is None
        assert r.to_dict()["macro"]["segmentIndex"] == macro[0] - 1
    else:
        assert r.macro is None


def layouts(grey):
    """The same picture in every layout the module takes."""
    rgb = numpy.stack([grey, grey, grey], axis=2)
    rgba = numpy.concatenate([rgb, numpy.full(grey.shape + (1,), 7, numpy.uint8)], axis=2)
    padded = numpy.zeros((grey.shape[0], grey.shape[1] + 13, 3), numpy.uint8)
    padded[:, 5:5 + grey.shape[1]] = rgb
    stored_bottom_up = numpy.ascontiguousarray(grey[::-1])
    return {
        "grey": grey,
        "grey HxWx1": grey[:, :, None],
        "rgb": rgb,
        "rgba": rgba,
        "padded rows": padded[:, 5:5 + grey.shape[1]],
        "negative stride": stored_bottom_up[::-1],
        "fortran order": numpy.asfortranarray(rgb),
        "every other column of a doubled picture": numpy.repeat(grey, 2, axis=1)[:, ::2],
        "PIL L": Image.fromarray(grey),
        "PIL RGB": Image.fromarray(rgb),
        "PIL RGBA": Image.fromarray(numpy.concatenate([rgb, 255 - rgba[..., 3:]], axis=2)),
        "PIL P": Image.fromarray(rgb).convert("P"),
        "PIL 1": Image.fromarray(grey).convert("1"),
    }


def test_every_layout_reads_the_same():
    data = b"LAYOUTS 42 of them"
    reads = {name: kelvaro.read_barcodes(image) for name, image in layouts(draw(data)).items()}
    first = reads["grey"][0]
    for name, [r] in reads.items():
        assert r.status == "read", name
        assert r.payload == data, name
        assert r.corners == first.corners, name


def test_transparent_pil_pixels_lie_on_white():
    grey = draw(b"ALPHA")
    rgba = numpy.zeros(grey.shape + (4,), numpy.uint8)
    rgba[..., 3] = 255 - grey  # ink opaque black, paper fully transparent (black beneath)
    [r] = kelvaro.read_barcodes(Image.fromarray(rgba, "RGBA"))
    assert r.payload == b"ALPHA"


@pytest.mark.parametrize("image,error", [
    (numpy.zeros((20, 20), numpy.float32), TypeError),
    (numpy.zeros((20, 20), numpy.int16), TypeError),
    (numpy.zeros((20, 20, 2), numpy.uint8), ValueError),
    (numpy.zeros((20,), numpy.uint8), ValueError),
    (numpy.zeros((0, 20), numpy.uint8), ValueError),
    ("not a picture", TypeError),
])
def test_bad_images_are_refused(image, error):
    with pytest.raises(error):
        kelvaro.read_barcodes(image)


def test_bad_options_are_refused():
    grey = numpy.full((20, 20), 255, numpy.uint8)
    with pytest.raises(ValueError):
        kelvaro.read_barcodes(grey, max_symbols=0)
    with pytest.raises(TypeError):
        kelvaro.read_barcodes(grey, cancel=42)
    with pytest.raises(ValueError):
        kelvaro.read_barcodes(grey, timeout=-1)
    for effort in (-1, 1001):
        with pytest.raises(ValueError):
            kelvaro.read_barcodes(grey, effort=effort)


def test_effort_scales_the_extended_search():
    # Sideways, the sample is read only by the extended search, which no effort leaves no work.
    turned = os.path.join(SOURCE, "tests", "fixtures", "boarding-pass-turned.gif")
    assert kelvaro.read_file(turned)[0].status == "read"
    assert kelvaro.read_file(turned, effort=0)[0].status == "not found"


def test_refused_files_raise_picture_error(tmp_path):
    empty = tmp_path / "empty.gif"
    empty.write_bytes(b"")
    cut = tmp_path / "cut.gif"
    with open(SAMPLE, "rb") as f:
        cut.write_bytes(f.read()[:300])
    text = tmp_path / "notes.txt"
    text.write_text("hello")
    cases = [(tmp_path / "missing.gif", "no such file"), (tmp_path, "is a directory"),
             (empty, "empty file"), (text, "not a JPEG, bitmap, GIF or PNG picture"),
             (cut, "")]
    for path, reason in cases:
        with pytest.raises(kelvaro.PictureError) as refused:
            kelvaro.read_file(path)
        assert refused.value.reason.startswith(reason) and refused.value.reason
        assert refused.value.path == str(path)
        assert isinstance(refused.value, ValueError)
    with pytest.raises(kelvaro.PictureError, match="empty file"):
        kelvaro.read_bytes(b"")


def test_file_names_that_are_not_utf8(tmp_path):
    name = os.path.join(os.fsencode(tmp_path), b"pass-\xff.gif")
    shutil.copy(SAMPLE, name)
    assert kelvaro.read_file(name)[0].payload == BOARDING_PASS
    assert kelvaro.read_file(os.fsdecode(name))[0].payload == BOARDING_PASS


def test_a_picture_without_symbol_is_not_found():
    [r] = kelvaro.read_barcodes(numpy.full((60, 80), 255, numpy.uint8))
    assert r.status == "not found" and r.payload == b"" and r.to_dict() is None
    assert repr(r) == "<kelvaro.Result not found>"


def test_cancel_and_timeout():
    picture = draw(b"CANCEL ME")
    event = threading.Event()
    event.set()
    assert kelvaro.read_barcodes(picture, cancel=event)[0].status == "cancelled"
    assert kelvaro.read_barcodes(picture, cancel=threading.Event())[0].status == "read"
    polls = []
    assert kelvaro.read_barcodes(picture, cancel=lambda: polls.append(1) or True)[0].status == \
        "cancelled"
    assert polls
    assert kelvaro.read_barcodes(picture, timeout=0)[0].status == "timed out"
    assert kelvaro.read_barcodes(picture, timeout=60)[0].status == "read"

    def broken():
        raise RuntimeError("from the callback")
    with pytest.raises(RuntimeError, match="from the callback"):
        kelvaro.read_barcodes(picture, cancel=broken)


def test_exact_and_several_symbols():
    a, b = draw(b"FIRST OF TWO"), draw(b"SECOND OF TWO")
    width = max(a.shape[1], b.shape[1])
    sheet = numpy.full((a.shape[0] + b.shape[0] + 20, width), 255, numpy.uint8)
    sheet[:a.shape[0], :a.shape[1]] = a
    sheet[a.shape[0] + 20:, :b.shape[1]] = b
    assert [r.payload for r in kelvaro.read_barcodes(sheet, max_symbols=4)] == \
        [b"FIRST OF TWO", b"SECOND OF TWO"]
    assert len(kelvaro.read_barcodes(sheet)) == 1
    assert kelvaro.read_barcodes(a, exact=True)[0].attempt >= 0


def test_corpus_matches_the_cli():
    pictures = corpus_pictures(7)
    cli = subprocess.run([CLI, "--json"] + [p for p, _ in pictures], capture_output=True,
                         text=True).stdout.split("\n")[:-1]
    for (path, payload), line in zip(pictures, cli, strict=True):
        expected = json.loads(line)
        results = kelvaro.read_file(path)
        assert results[0].status == expected["status"], path
        read = [r.to_dict() for r in results if r.status == "read"]
        assert read == expected["symbols"], path
        assert all(r.payload == payload for r in results if r.status == "read"), path


def test_threads_read_in_parallel_with_the_gil_released():
    pictures = corpus_pictures(5)
    alone = [[r.to_dict() for r in kelvaro.read_file(p)] for p, _ in pictures]
    with ThreadPoolExecutor(8) as pool:
        together = list(pool.map(lambda p: [r.to_dict() for r in kelvaro.read_file(p[0])],
                                 pictures))
    assert together == alone

    # While one thread is inside a long read, another one keeps running Python code.
    counter, stop = [0], threading.Event()

    def count():
        while not stop.is_set():
            counter[0] += 1
    counting = threading.Thread(target=count)
    counting.start()
    try:
        before = counter[0]
        kelvaro.read_file(os.path.join(CORPUS, "0038-photo3-long.jpg"))
        during = counter[0] - before
    finally:
        stop.set()
        counting.join()
    assert during > 0
