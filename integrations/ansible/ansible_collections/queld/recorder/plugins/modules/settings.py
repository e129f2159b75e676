#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright 2026 QUELDBLD team. All rights reserved.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: settings
short_description: Write settings to a QUELD recorder, only where they change
version_added: "1.0.0"
description:
  - Writes a setting file or a settings text (YAML) to one recorder with C(queldctl write).
  - The recorder is read first; one that already holds what would be sent is not written, so its
    data file is not reset and a second run reports no change.
  - The record sent carries the address the recorder is reached at; everything else comes from
    I(src).
  - Runs C(queldctl) on the controller; give the hosts C(ansible_connection=local).
options:
  src:
    description:
      - The settings to write. A path to a setting file (.QDP70, any version) or a settings text
        (.yaml), searched like the C(src) of M(ansible.builtin.copy); or the settings text itself,
        as a string with several lines or as a mapping.
      - A settings text need not name every setting; the others take their factory values.
    type: raw
    required: true
  backup_dir:
    description:
      - A folder on the controller where the recorder's settings are saved before they are
        written (C(ADDRESS-DATE-TIME.QDP70)); created when missing. Nothing is written where the
        backup fails.
    type: path
  verify:
    description: Read the settings back after the write and compare them with what was sent.
    type: bool
    default: true
  runtime_only:
    description:
      - Write only the part of the settings that may change while the recorder records; the
        data file is not reset.
    type: bool
    default: false
attributes:
  check_mode:
    description: Reads the recorder and tells whether a write would change it; writes nothing.
    support: full
  diff_mode:
    description: The differing settings before and after, as YAML text.
    support: full
notes:
  - A whole write (I(runtime_only=false)) resets the recorder's data file, which is why the
    module writes only recorders that do not hold the settings already.
author:
  - QUELDBLD team (queldbld@example.com)
extends_documentation_fragment:
  - queld.recorder.recorder
"""

EXAMPLES = r"""
- name: Roll the site's settings out
  queld.recorder.settings:
    src: "{{ lookup('ansible.builtin.template', 'recorder.yaml.j2') }}"
    password: "{{ queld_password }}"
    backup_dir: /var/backups/queld

- name: The same setting file to a recorder named by address
  queld.recorder.settings:
    address: 192.0.2.17
    src: plant.QDP70
    verify: true
"""

RETURN = r"""
outcome:
  description: >-
    What became of the recorder: C(unchanged), C(would-change) (check mode), C(written) or
    C(verified).
  returned: always
  type: str
  sample: verified
message:
  description: queldctl's message about the recorder, in the UI language.
  returned: always
  type: str
  sample: "Write successful! Verified: the recorder holds what was sent."
fingerprint:
  description: >-
    The fingerprint of the settings the recorder holds after the task (the one C(queldctl
    fingerprint) prints), or null when that is not known.
  returned: always
  type: str
  sample: 3F2A-9C01-77BE-0D12
backup_file:
  description: The backup taken before the write.
  returned: when backup_dir is given and the recorder was written
  type: str
  sample: /var/backups/queld/192.0.2.17-20270104-061500.QDP70
differences:
  description: The settings a write changes (or would change in check mode).
  returned: always
  type: list
  elements: dict
  contains:
    section:
      description: The section of the settings, as the CSV report heads it.
      type: str
    pen:
      description: The pen or group, or null outside one.
      type: str
    setting:
      description: The setting's name.
      type: str
    old:
      description: The value the recorder holds, or null.
      type: str
    new:
      description: The value sent, or null.
      type: str
"""

import os

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.queld.recorder.plugins.module_utils.queldctl import (
    LINK_ARGUMENTS,
    Queldctl,
)

try:
    import yaml

    HAS_YAML = True
except ImportError:
    HAS_YAML = False


def settings_input(module):
    """A path queldctl reads: the file given, or the settings text saved in the module's folder."""
    src = module.params["src"]
    if isinstance(src, dict):
        text = yaml.safe_dump(src, allow_unicode=True, sort_keys=False)
    elif isinstance(src, str) and "\n" not in src.strip():
        if not os.path.isfile(src):
            module.fail_json(msg="src: no such file: %s" % src)
        return src
    elif isinstance(src, str):
        text = src
    else:
        module.fail_json(msg="src: give a file, a settings text or a mapping")
    path = os.path.join(module.tmpdir, "settings.yaml")
    with open(path, "w") as out:
        out.write(text)
    return path


def settings_text(differences, side):
    """The differing settings of one side as YAML: section, pen, setting, value."""
    tree = {}
    for d in differences:
        place = tree.setdefault(d["section"], {})
        if d.get("pen"):
            place = place.setdefault(d["pen"], {})
        place[d["setting"]] = d.get(side)
    if not tree:
        return ""
    return yaml.safe_dump(tree, allow_unicode=True, sort_keys=False, default_flow_style=False)


def main():
    arguments = dict(LINK_ARGUMENTS)
    arguments.update(
        src=dict(type="raw", required=True),
        backup_dir=dict(type="path"),
        verify=dict(type="bool", default=True),
        runtime_only=dict(type="bool", default=False),
    )
    module = AnsibleModule(argument_spec=arguments, supports_check_mode=True)
    if not HAS_YAML:
        module.fail_json(msg="the module needs PyYAML")
    p = module.params
    ctl = Queldctl(module)
    args = ["write", settings_input(module)] + ctl.link_options()
    if p["runtime_only"]:
        args.append("--runtime")
    if module.check_mode:
        args.append("--check")
    else:
        args += ["--only-changed", "--yes"]
        if p["verify"]:
            args.append("--verify")
        if p["backup_dir"]:
            if not os.path.isdir(p["backup_dir"]):
                os.makedirs(p["backup_dir"])
            args += ["--backup", p["backup_dir"]]
    r = ctl.recorder(args, p["password"])
    differences = r.get("differences") or []
    result = dict(
        changed=bool(r.get("changed")),
        outcome=r.get("outcome"),
        message=r.get("message"),
        fingerprint=r.get("fingerprint"),
        differences=differences,
    )
    if r.get("backupFile"):
        result["backup_file"] = r["backupFile"]
    if module._diff and result["changed"]:
        result["diff"] = dict(
            before=settings_text(differences, "old"),
            after=settings_text(differences, "new"),
            before_header="%s (held)" % p["address"],
            after_header="%s (sent)" % p["address"],
        )
    module.exit_json(**result)


if __name__ == "__main__":
    main()
