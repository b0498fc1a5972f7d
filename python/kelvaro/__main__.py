"""python3 -m kelvaro PICTURE...: the symbols of each picture as kelvaro-cli --json prints them."""
import sys

from .batch import main

sys.exit(main(["--local", "0"] + sys.argv[1:]))
