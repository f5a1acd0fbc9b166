# -*- coding: utf-8 -*-
# The options every module of the collection takes: which registers, and how to log in.

from __future__ import annotations


class ModuleDocFragment:
    DOCUMENTATION = r"""
author:
  - Korslenta
attributes:
  check_mode:
    support: full
options:
  registers:
    description: Register addresses (C(host) or C(host:port)) as seen from the managed host.
    type: list
    elements: str
  discover:
    description:
      - Instead of I(registers), the registers C(korslenta-cli discover) finds in these ranges
        (a CIDR block, C(192.168.0.10-60), or one address). The task fails when none is found.
      - A device behind a Basic login is left out with a warning (Basic would hand the password
        in clear text to whatever device of the range asks); name it in I(registers) instead.
    type: list
    elements: str
  discover_port:
    description: The port I(discover) knocks on.
    type: int
    default: 80
  user:
    description: The user name the register's login asks for.
    type: str
  password_file:
    description:
      - A file on the managed host holding the register password (one line, mode 0600). Without
        it the tool takes C(KORSLENTA_PASSWORD) from the managed host's environment.
    type: path
  jobs:
    description: How many registers are served at once.
    type: int
"""

    # For the modules that change registers, and back them up first.
    BACKUP = r"""
options:
  keep:
    description: Keep only the newest this many backups of each register.
    type: int
  backup_dir:
    description: Where backups go on the managed host.
    type: path
    default: ~/korslenta/backups
"""
