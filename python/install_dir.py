"""Prints where the system's Python finds packages under an install prefix, relative to it."""
import os
import sys
import sysconfig

prefix = os.path.normpath(sys.argv[1])
version = f"python{sys.version_info.major}.{sys.version_info.minor}"
# Debian's interpreter looks in dist-packages: /usr/lib/python3/ for the system's packages,
# /usr/local/lib/pythonX.Y/ for local ones.
debian = any(path.endswith("dist-packages") for path in sys.path)
if debian and prefix == "/usr":
    print("lib/python3/dist-packages")
elif debian and prefix == "/usr/local":
    print(f"lib/{version}/dist-packages")
else:
    platlib = sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix})
    print(os.path.relpath(platlib, prefix))
