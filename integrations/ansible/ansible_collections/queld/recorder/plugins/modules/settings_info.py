#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright 2026 QUELDBLD team. All rights reserved.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: settings_info
short_description: Read the settings of a QUELD recorder
version_added: "1.0.0"
description:
  - Reads one recorder's settings with C(queldctl read) and returns them as data (the settings
    text of C(queldctl export)), with their fingerprint.
  - With I(dest), saves them on the controller, as a settings text when I(dest) ends in C(.yaml)
    or C(.yml), else as a setting file; the file is replaced only when the settings changed.
  - Runs C(queldctl) on the controller; give the hosts C(ansible_connection=local).
options:
  dest:
    description: Where to save the settings on the controller.
    type: path
attributes:
  check_mode:
    description: Reads the recorder; I(dest) is not written, C(changed) tells whether it would be.
    support: full
  diff_mode:
    description: Not supported.
    support: none
author:
  - QUELDBLD team (queldbld@example.com)
extends_documentation_fragment:
  - queld.recorder.recorder
"""

EXAMPLES = r"""
- name: Keep each recorder's settings as text
  queld.recorder.settings_info:
    password: "{{ queld_password }}"
    dest: "backups/{{ inventory_hostname }}.yaml"
  register: held

- name: Show the fingerprint
  ansible.builtin.debug:
    msg: "{{ held.fingerprint }} samples every {{ held.settings.storing.sampling_ms }} ms"
"""

RETURN = r"""
settings:
  description: The settings as the settings text gives them (system, storing, pens, ...).
  returned: success
  type: dict
fingerprint:
  description: The fingerprint of the settings read.
  returned: success
  type: str
  sample: 3F2A-9C01-77BE-0D12
state:
  description: queldctl's outcome word for the read (C(read)).
  returned: success
  type: str
  sample: read
dest:
  description: The file saved.
  returned: when dest is given
  type: str
"""

import os
import shutil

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


def same_content(path, other):
    if not os.path.isfile(path):
        return False
    with open(path, "rb") as a, open(other, "rb") as b:
        return a.read() == b.read()


def main():
    arguments = dict(LINK_ARGUMENTS)
    arguments.update(dest=dict(type="path"))
    module = AnsibleModule(argument_spec=arguments, supports_check_mode=True)
    if not HAS_YAML:
        module.fail_json(msg="the module needs PyYAML")
    p = module.params
    ctl = Queldctl(module)
    record = os.path.join(module.tmpdir, "held.QDP70")
    text = os.path.join(module.tmpdir, "held.yaml")
    r = ctl.recorder(["read"] + ctl.link_options() + ["-o", record], p["password"])
    document, rc, err = ctl.run(["export", record, "-o", text])
    if rc != 0:
        module.fail_json(msg=err.strip() or "the settings could not be exported", rc=rc)
    with open(text) as f:
        settings = yaml.safe_load(f)
    result = dict(changed=False, settings=settings, fingerprint=r.get("fingerprint"),
                  state=r.get("outcome"))
    if p["dest"]:
        dest = p["dest"]
        saved = text if dest.endswith((".yaml", ".yml")) else record
        result["dest"] = dest
        if not same_content(dest, saved):
            result["changed"] = True
            if not module.check_mode:
                folder = os.path.dirname(os.path.abspath(dest))
                if not os.path.isdir(folder):
                    os.makedirs(folder)
                shutil.copyfile(saved, dest)
    module.exit_json(**result)


if __name__ == "__main__":
    main()
