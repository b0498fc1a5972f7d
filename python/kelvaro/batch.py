"""Reads many pictures on the workers of a Dask cluster and prints what kelvaro-cli --json prints.

    python3 -m kelvaro.batch [--scheduler ADDRESS | --local N] [--send] [--out FILE] [--join]
                             [--json] [--exact] [--all] PICTURE_OR_FOLDER...

Without --scheduler a local cluster of N worker processes (default: one a processor) is started
on 127.0.0.1. A folder stands for the pictures in it and below it (told apart by content), sorted
by path. One JSON line a picture, in the order given, each the line kelvaro-cli --json writes;
the exit status is kelvaro-cli's (0 all read, 1 one held no symbol, 2 one could not be loaded,
3 --join failed, 64 wrong usage).
"""
import argparse
import collections
import logging
import os
import sys

EXIT_USAGE = 64
EXIT_NOT_RECOGNIZED = 1
EXIT_PICTURE_ERROR = 2
EXIT_JOIN_FAILED = 3
MAX_SYMBOLS_WITH_ALL = 64  # as kelvaro-cli --all
MAX_PICTURE_FILE_BYTES = 256 * 1024 * 1024
WINDOW_PER_THREAD = 4  # pictures being read at a time, a worker thread
SCATTER_BYTES = 1024 * 1024  # larger contents travel on their own, not inside the task
_MAGIC = (b"\xff\xd8", b"\x89PNG\r\n\x1a\n", b"GIF87a", b"GIF89a", b"BM")


def read_picture(file, contents, exact, max_symbols):
    """The worker's task: (JSON line, exit status, failure, [(macro or None, payload, ecis)])."""
    from kelvaro import _kelvaro
    return _kelvaro.batch_read(os.fsencode(file), contents, exact, max_symbols)


def _is_picture(path):
    try:
        with open(path, "rb") as f:
            start = f.read(8)
    except OSError:
        return False
    return any(start.startswith(m) for m in _MAGIC)


def expand(arguments):
    """Pictures in the order given; a folder gives its pictures below it, sorted by path."""
    pictures = []
    for argument in arguments:
        if not os.path.isdir(argument):
            pictures.append(argument)
            continue
        found = []
        for root, folders, files in os.walk(argument):
            folders.sort()
            found += [os.path.join(root, f) for f in files]
        pictures += sorted(p for p in found if os.path.isfile(p) and _is_picture(p))
    return pictures


def _contents(file):
    """The file's bytes for --send, or None when the worker should find out why it cannot."""
    try:
        if os.path.getsize(file) > MAX_PICTURE_FILE_BYTES:
            return None
        with open(file, "rb") as f:
            return f.read(MAX_PICTURE_FILE_BYTES + 1)
    except OSError:
        return None


class _Progress:
    """"N/M pictures" on a terminal's standard error, rewritten in place."""

    def __init__(self, total, stream=sys.stderr):
        self.total, self.stream = total, stream
        self.shown = stream.isatty() and total > 0

    def update(self, done):
        if self.shown:
            self.stream.write(f"\r{done}/{self.total} pictures")
            self.stream.flush()

    def note(self, text):
        if self.shown:
            self.stream.write("\r\x1b[K")
        self.stream.write(text)

    def close(self):
        if self.shown:
            self.stream.write("\r\x1b[K")
            self.stream.flush()


def read_in_order(client, pictures, *, send=False, exact=False, max_symbols=1, window=None,
                  read=read_picture):
    """Yields (file, result of `read`) for every picture, in the order given. Up to `window`
    pictures are read at a time, whichever finishes first making room for the next, so that a
    slow picture does not hold the others up; the finished ones wait for their turn.

    A picture whose worker died (with it, those waiting on the same worker) is read once more, on
    its own: nothing else is given to the cluster until it is done, so that a picture read beside
    one that kills its worker is not blamed for it. When its worker dies again, its result is a
    picture error."""
    from distributed import KilledWorker, as_completed

    window = window or WINDOW_PER_THREAD * max(1, sum(client.nthreads().values()))
    finished = {}  # index → result, until its turn comes
    tasks = {}  # future → (index, whether it is read on its own)
    alone = collections.deque()  # pictures whose worker died, to be read on their own
    running = as_completed()

    def submit(index, on_its_own=False):
        file = pictures[index]
        contents = _contents(file) if send else None
        if send and contents is None:  # the loader's own reason, found right here
            finished[index] = read(file, None, exact, max_symbols)
            return
        if contents is not None and len(contents) > SCATTER_BYTES:
            contents = client.scatter(contents, hash=False)
        future = client.submit(read, file, contents, exact, max_symbols, pure=False)
        tasks[future] = (index, on_its_own)
        running.add(future)

    given = emitted = 0
    while emitted < len(pictures):
        if alone:
            if not tasks:
                submit(alone.popleft(), on_its_own=True)
        else:
            # Results waiting for their turn are a line each; still, do not run far ahead.
            while given < len(pictures) and len(tasks) < window and given - emitted < 16 * window:
                submit(given)
                given += 1
        if emitted in finished:
            yield pictures[emitted], finished.pop(emitted)
            emitted += 1
            continue
        if not tasks:  # a picture read right here, not on the cluster
            continue
        future = next(running)
        index, on_its_own = tasks.pop(future)
        try:
            finished[index] = future.result()
        except KilledWorker:
            if on_its_own:
                finished[index] = _died(pictures[index])
            else:
                alone.append(index)


def _died(file):
    from kelvaro import _kelvaro
    reason = "its worker died reading it, and again when it was read on its own"
    return _kelvaro.batch_failure(os.fsencode(file), reason), EXIT_PICTURE_ERROR, reason, []


def _worse(status, picture_status):
    """The exit status of a batch so far and one more picture's, as kelvaro-cli combines them."""
    if status == EXIT_PICTURE_ERROR or picture_status == 0:
        return status
    if picture_status == EXIT_PICTURE_ERROR:
        return picture_status
    return max(status, picture_status)


def _join(segments, out, progress, json=False):
    from kelvaro import _kelvaro
    if not segments:
        progress.note("kelvaro.batch: join: no Macro PDF417 segment found\n")
        return EXIT_JOIN_FAILED
    files = _kelvaro.join(segments)
    status = 0
    for file_id, payload, failure, line in files:
        if json:
            out.write(line.encode())
        if failure:
            progress.note(f"kelvaro.batch: join: {failure}\n")
            status = EXIT_JOIN_FAILED
            continue
        if json:
            continue
        if len(files) > 1:
            out.write(f"==> file id {file_id} <==\n".encode())
        out.write(payload)
    return status


def run(client, pictures, out, *, send=False, exact=False, all_symbols=False, join=False,
        join_json=False):
    """Reads the pictures on the client's cluster and writes their lines (or, with `join`, the
    joined files, as JSON lines with `join_json`) to the binary stream `out`; returns the exit
    status."""
    progress = _Progress(len(pictures))
    max_symbols = MAX_SYMBOLS_WITH_ALL if all_symbols or join else 1
    status, segments = 0, []
    done = 0
    try:
        for file, (line, picture_status, failure, symbols) in read_in_order(
                client, pictures, send=send, exact=exact, max_symbols=max_symbols):
            if not join:
                out.write(line.encode())
                out.flush()
            if picture_status == EXIT_PICTURE_ERROR:
                progress.note(f"kelvaro.batch: {file}: {failure}\n")
            elif picture_status == EXIT_NOT_RECOGNIZED:
                progress.note(f"kelvaro.batch: {file}: no PDF417 symbol recognized\n")
            elif join:
                for macro, payload, ecis in symbols:
                    if macro is None:
                        progress.note(f"kelvaro.batch: {file}: the symbol is not a Macro PDF417 "
                                      "segment\n")
                    else:
                        segments.append((file, macro, payload, ecis))
            status = _worse(status, picture_status)
            done += 1
            progress.update(done)
        if join:
            status = _worse(status, _join(segments, out, progress, join_json))
    finally:
        progress.close()
    return status


def _arguments(argv):
    parser = argparse.ArgumentParser(
        prog="python3 -m kelvaro.batch",
        description="Read PDF417 symbols from many pictures on a Dask cluster; one JSON line a "
                    "picture, as kelvaro-cli --json prints it.")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS",
                       help="an existing Dask scheduler, e.g. tcp://10.0.0.5:8786")
    where.add_argument("--local", metavar="N", type=int,
                       help="start a local cluster of N worker processes (default: one a "
                            "processor)")
    parser.add_argument("--send", action="store_true",
                        help="ship each picture's bytes to the workers instead of its path")
    parser.add_argument("--out", metavar="FILE", help="write the lines to FILE, not standard output")
    parser.add_argument("--join", action="store_true",
                        help="put the Macro PDF417 segments of all pictures together and print "
                             "the payload of each file, as kelvaro-cli --join")
    parser.add_argument("--json", action="store_true",
                        help="with --join, one JSON line a joined file, as kelvaro-cli --join "
                             "--json; the pictures' lines are JSON without it")
    parser.add_argument("--exact", action="store_true",
                        help="the twenty threshold attempts alone, without the extended search")
    parser.add_argument("--all", action="store_true",
                        help="every symbol of a picture (up to 64)")
    parser.add_argument("pictures", nargs="+", metavar="PICTURE_OR_FOLDER")
    try:
        args = parser.parse_args(argv)
    except SystemExit as stop:
        raise SystemExit(EXIT_USAGE if stop.code else 0) from None
    if args.local is not None and args.local < 1:
        parser.print_usage(sys.stderr)
        print("kelvaro.batch: --local takes a number of workers, 1 or more", file=sys.stderr)
        raise SystemExit(EXIT_USAGE)
    return args


def main(argv=None):
    args = _arguments(sys.argv[1:] if argv is None else argv)
    pictures = expand(args.pictures)
    if not pictures:
        print("kelvaro.batch: no picture given", file=sys.stderr)
        return EXIT_USAGE

    import dask
    from distributed import Client, LocalCluster

    # A picture whose worker dies is read once more by this program, not by the scheduler.
    dask.config.set({"distributed.scheduler.allowed-failures": 0})
    out = open(args.out, "wb") if args.out else sys.stdout.buffer
    try:
        if args.scheduler:
            with Client(args.scheduler) as client:
                return run(client, pictures, out, send=args.send, exact=args.exact,
                           all_symbols=args.all, join=args.join, join_json=args.json)
        workers = args.local or os.cpu_count() or 1
        with LocalCluster(n_workers=workers, processes=True, threads_per_worker=1,
                          host="127.0.0.1", dashboard_address=None,
                          silence_logs=logging.ERROR) as cluster, Client(cluster) as client:
            return run(client, pictures, out, send=args.send, exact=args.exact,
                       all_symbols=args.all, join=args.join, join_json=args.json)
    finally:
        if args.out:
            out.close()


if __name__ == "__main__":
    sys.exit(main())
