# The Debian package: filled in below.
