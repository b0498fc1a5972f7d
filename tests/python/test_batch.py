"""python3 -m kelvaro.batch on local Dask clusters of two workers: its lines against kelvaro-cli's,
pictures sent as bytes, workers that die, the Macro join, folders."""
import os
import subprocess
import sys

import numpy
import pytest
from PIL import Image

from kelvaro import batch
from test_kelvaro import CLI, CORPUS, SAMPLE, draw

HERE = os.path.dirname(os.path.abspath(__file__))


def run_batch(*args):
    return subprocess.run([sys.executable, "-m", "kelvaro.batch", *args], capture_output=True)


def run_cli(*args):
    return subprocess.run([CLI, *args], capture_output=True)


def corpus_files():
    return sorted(os.path.join(CORPUS, f) for f in os.listdir(CORPUS)
                  if f.rsplit(".", 1)[-1] in ("gif", "jpg", "bmp", "png"))


def test_corpus_folder_gives_the_cli_lines():
    got = run_batch("--local", "2", CORPUS)
    expected = run_cli("--json", *corpus_files())
    assert got.stdout == expected.stdout
    assert got.returncode == expected.returncode


def test_sent_bytes_give_the_cli_lines(tmp_path):
    notes = tmp_path / "notes.txt"
    notes.write_text("not a picture")
    files = [SAMPLE, str(tmp_path / "missing.gif"), str(notes)] + corpus_files()[::15]
    out = tmp_path / "lines.json"
    got = run_batch("--local", "2", "--send", "--out", str(out), *files)
    expected = run_cli("--json", *files)
    assert out.read_bytes() == expected.stdout and got.stdout == b""
    assert got.returncode == expected.returncode == 2
    assert b"missing.gif: no such file" in got.stderr


def crash_once(file, contents, exact, max_symbols):
    """Kills its worker the first time it meets the picture, then reads it."""
    marker = os.environ["KELVARO_CRASH_MARKER"]
    if file.endswith("0005-clean0-digits.bmp") and not os.path.exists(marker):
        open(marker, "w").close()
        os._exit(1)
    return batch.read_picture(file, contents, exact, max_symbols)


def crash_always(file, contents, exact, max_symbols):
    if file.endswith("0005-clean0-digits.bmp"):
        os._exit(1)
    return batch.read_picture(file, contents, exact, max_symbols)


def test_a_dead_worker_s_picture_is_read_once_more(tmp_path):
    import dask
    from distributed import Client, LocalCluster

    os.environ["KELVARO_CRASH_MARKER"] = str(tmp_path / "crashed")
    os.environ["PYTHONPATH"] = HERE + os.pathsep + os.environ.get("PYTHONPATH", "")
    files = corpus_files()[:8]
    expected = [line + "\n" for line in run_cli("--json", *files).stdout.decode().split("\n")[:-1]]
    with dask.config.set({"distributed.scheduler.allowed-failures": 0}), \
            LocalCluster(n_workers=2, processes=True, threads_per_worker=1, host="127.0.0.1",
                         dashboard_address=None) as cluster, Client(cluster) as client:
        once = [r[0] for _, r in batch.read_in_order(client, files, read=crash_once)]
        always = [r for _, r in batch.read_in_order(client, files, read=crash_always)]
    assert os.path.exists(tmp_path / "crashed")
    assert once == expected
    died = [i for i, f in enumerate(files) if f.endswith("0005-clean0-digits.bmp")]
    assert died
    for i, (line, status, failure, _) in enumerate(always):
        if i in died:
            assert status == 2 and '"status":"picture error"' in line
            assert "died" in failure
        else:
            assert line == expected[i]


def test_join_matches_the_cli(tmp_path):
    text = b"One file spread over three symbols, put back together in order. " * 2
    thirds = [text[:40], text[40:90], text[90:]]
    files = []
    for index, part in enumerate(thirds, 1):
        path = tmp_path / f"segment{index}.png"
        Image.fromarray(draw(part, macro=(index, 3, "007"))).save(path)
        files.append(str(path))
    files.reverse()  # given out of order: the segment index decides
    got = run_batch("--local", "2", "--join", *files)
    expected = run_cli("--join", *files)
    assert got.stdout == expected.stdout == text
    assert got.returncode == expected.returncode == 0

    incomplete = run_batch("--local", "2", "--join", *files[:2])
    assert incomplete.returncode == run_cli("--join", *files[:2]).returncode == 3
    assert b"join:" in incomplete.stderr and incomplete.stdout == b""

    # One JSON line a file, the CLI's, complete or not.
    for given in (files, files[:2]):
        got = run_batch("--local", "2", "--join", "--json", *given)
        expected = run_cli("--join", "--json", *given)
        assert got.stdout == expected.stdout and got.stdout.count(b"\n") == 1
        assert got.returncode == expected.returncode


def test_folders_give_their_pictures_by_content_sorted(tmp_path):
    (tmp_path / "b").mkdir()
    (tmp_path / "a").mkdir()
    grey = numpy.full((8, 8), 255, numpy.uint8)
    Image.fromarray(grey).save(tmp_path / "b" / "z.gif")
    Image.fromarray(grey).save(tmp_path / "a" / "no-extension", format="PNG")
    Image.fromarray(grey).save(tmp_path / "top.bmp")
    (tmp_path / "a" / "readme.txt").write_text("GIF89 is not enough")
    assert batch.expand([str(tmp_path), SAMPLE]) == [
        str(tmp_path / "a" / "no-extension"), str(tmp_path / "b" / "z.gif"),
        str(tmp_path / "top.bmp"), SAMPLE]


class Terminal:
    def __init__(self, tty):
        self.tty, self.text = tty, ""

    def isatty(self):
        return self.tty

    def write(self, text):
        self.text += text

    def flush(self):
        pass


@pytest.mark.parametrize("tty", [True, False])
def test_progress_only_on_a_terminal(tty):
    stream = Terminal(tty)
    progress = batch._Progress(3, stream)
    progress.update(1)
    progress.note("kelvaro.batch: x: no PDF417 symbol recognized\n")
    progress.close()
    assert ("1/3 pictures" in stream.text) == tty
    assert "no PDF417 symbol recognized" in stream.text


def test_wrong_usage():
    assert run_batch().returncode == 64
    assert run_batch("--local", "0", SAMPLE).returncode == 64
    assert run_batch("--scheduler", "tcp://127.0.0.1:1", "--local", "2", SAMPLE).returncode == 64
