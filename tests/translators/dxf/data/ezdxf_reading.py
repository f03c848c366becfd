#!/usr/bin/python3
"""Prints ezdxf's reading of one DXF file in the form of the committed *.expected.json files
(make_fixtures.py writes those the same way).

    /usr/bin/python3 ezdxf_reading.py FILE.dxf
"""
import json
import sys

from make_fixtures import expected_for

print(json.dumps(expected_for(sys.argv[1]), separators=(",", ":")))
